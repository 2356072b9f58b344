#pragma once

#include "core/models/ParsedInfo.h"

namespace kivora {

// The row whose manual-match sheet is open, with what its file name said to prefill the sheet.
struct ManualMatchInfo
{
    int id = 0; // the row's index in the results list
    ParsedInfo parsedInfo;

    bool operator==(const ManualMatchInfo &) const = default;
};

} // namespace kivora
