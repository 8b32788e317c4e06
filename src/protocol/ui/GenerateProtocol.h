#pragma once

#include "protocol/ExcelApplication.h"

#include <functional>

namespace data {
class DataModule;
}

namespace protocol {

// Starts our protocol generator; once the protocol is written it tells the user where and
// offers to open the protocol or its folder with the desktop's default handler.
std::unique_ptr<ExcelApplication> startProtocolGenerator();

// acGenerateProtocol of the main window for the browser's current series (0: none, nothing
// happens). A failure outside the generator (a data file that cannot be written, the
// database) is shown as an error message. `returnToRow` gets the series once the datasets
// were opened again.
void generateProtocol(data::DataModule& module, int currentSeriesId,
                      std::function<void(int measurementId)> returnToRow = {});

} // namespace protocol
