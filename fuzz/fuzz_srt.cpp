// Feeds arbitrary bytes to the SubRip reader the way the program uses it: the file decoded as
// UTF-8 (or Latin-1 when that fails), parsed, then the sample times chosen from what was read.
// Any crash, sanitizer report, hang or runaway allocation is a finding.

#include "core/text/StrictParsing.h"
#include "media/SRTParser.h"

#include <cstddef>
#include <cstdint>

using namespace kivora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = text::decodeUtf8(bytes).value_or(QString::fromLatin1(bytes));
    const auto entries = SRTParser::parse(text);
    SRTParser::dialogueSampleTimes(entries, 3, 120);
    SRTParser::dialogueSampleTimes(entries, 0, 0);
    return 0;
}
