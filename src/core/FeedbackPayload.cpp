#include "core/FeedbackPayload.h"

#include <QStringList>

#include <charconv>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// One decimal, rounded as printf's "%.1f" rounds (an exact half goes to the even digit), and
// always with a point: the user's locale has no say in it.
QString kibibytes(qsizetype bytes)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, double(bytes) / 1024.0,
                                      std::chars_format::fixed, 1);
    return QString::fromLatin1(text, result.ptr - text);
}

} // namespace

QString FeedbackPayload::reviewText() const
{
    QStringList lines;
    for (const Field &field : fields)
        lines.append(field.name + u": "_s + field.value);
    for (const File &file : files)
        lines.append(u"attachment: "_s + file.filename + u" ("_s + kibibytes(file.data.size())
                     + u" KB)"_s);
    return lines.join(u'\n');
}

} // namespace kivora
