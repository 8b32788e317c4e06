#pragma once

#include <QList>

namespace series {

// A value row by its key; measurementId 0 when there is none.
struct ValueRowKey {
    int measurementId = 0;
    int pos = 0;
};

// What the series operations need from the measurement browser: where the user is, and the
// two things they ask of it afterwards. The main window implements it over its grid.
class SeriesBrowser {
public:
    virtual ~SeriesBrowser() = default;

    // The focused series row, and every selected row in selection order; 0 / empty when none.
    virtual int currentSeriesId() const = 0;
    virtual QList<int> selectedSeriesIds() const = 0;
    // The value row under the cursor in the detail view.
    virtual ValueRowKey currentValueRow() const = 0;

    // Makes the series the current row (a merged series after merging).
    virtual void focusSeries(int measurementId) = 0;
    // Gives the grid the input focus and opens the CAPTION1 editor of the current row with its
    // text selected (the start of editing).
    virtual void openCaptionEditor() = 0;
    // Hands what the user typed into a cell editor still open to the series model (before the
    // edit is saved or asked about).
    virtual void commitOpenEditor() {}
};

} // namespace series
