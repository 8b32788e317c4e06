#pragma once

#include <QList>

namespace data {
class DataModule;
}

namespace series {

enum class MergeOutcome {
    Merged,
    NothingSelected,
    OnlyOne,  // one series selected: the user was asked to select at least two
    Refused,  // SORTE or units differ; the message has been shown
    NotFound, // a source, or every value row, is no longer stored; nothing written
};

struct MergeResult {
    MergeOutcome outcome = MergeOutcome::NothingSelected;
    int measurementId = 0; // the new series after a merge
};

// Joins the value rows of the given series (in selection order) into one new merged series
// (MANLOG 0): CAPTION1 to CAPTION3 "????", serial number, SORTE and SENSOR of the first source,
// the earliest start and latest end of all sources, and a copy of every value row in MDATE
// order numbered from POS 1. The sources stay untouched.
//
// A single series is not merged (a silent copy is not what a user means by merging): the
// message strcomergetwo asks for at least two.
// Refused, with the German message strcomergeunits, when a SORTE differs from a non-empty SORTE
// of an earlier source, or when the value rows (in MDATE order over all sources) do not share
// one UNIT and one UNITTEMP. Everything is written in one operation, committed at its end; a
// failure part-way undoes what the merge wrote and is thrown on.
MergeResult mergeSeries(data::DataModule& dm, const QList<int>& sourceIds);

} // namespace series
