#include "core/models/EpisodeLabel.h"

#include "core/text/StrictParsing.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace kivora::EpisodeLabel {
namespace {

struct TagNumbers
{
    std::optional<qint64> season;
    std::optional<qint64> episode;
    bool isEpisodeTag = false; // both numbers present
    bool isSeasonTag = false; // the season alone
};

// Reads "S<season>E<episode>" or "S<season>" in either case; any other shape names neither.
TagNumbers readTag(const QString &tag)
{
    TagNumbers numbers;
    const QString upper = tag.toUpper();
    if (!upper.startsWith(u'S'))
        return numbers;
    const QStringList pieces = upper.mid(1).split(u'E', Qt::KeepEmptyParts);
    if (pieces.size() == 2) {
        numbers.season = text::parseInteger(pieces.at(0));
        numbers.episode = text::parseInteger(pieces.at(1));
        numbers.isEpisodeTag = numbers.season && numbers.episode;
    } else if (pieces.size() == 1) {
        numbers.season = text::parseInteger(pieces.at(0));
        numbers.isSeasonTag = numbers.season.has_value();
    }
    return numbers;
}

template<typename Label>
QString rewriteTags(const QString &text, Label label)
{
    static const QRegularExpression pattern(u"\\bS(\\d{1,3})E(\\d{1,4})\\b"_s,
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    if (!pattern.isValid())
        return text;
    QString result;
    qsizetype copied = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += label(match.captured());
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QString tag(int season, int episode)
{
    return QString::asprintf("S%02dE%02d", season, episode);
}

QString tag(int season)
{
    return QString::asprintf("S%02d", season);
}

QString compact(const QString &tag)
{
    const TagNumbers numbers = readTag(tag);
    if (numbers.isEpisodeTag)
        return u"S"_s + QString::number(*numbers.season) + u", E"_s
            + QString::number(*numbers.episode);
    if (numbers.isSeasonTag)
        return u"Season "_s + QString::number(*numbers.season);
    return tag;
}

QString compact(int season, int episode)
{
    return u"S"_s + QString::number(season) + u", E"_s + QString::number(episode);
}

QString spelledOut(const QString &tag)
{
    const TagNumbers numbers = readTag(tag);
    if (numbers.isEpisodeTag)
        return u"Season "_s + QString::number(*numbers.season) + u", Episode "_s
            + QString::number(*numbers.episode);
    return compact(tag);
}

QString spelledOut(const QString &tag, const std::optional<QString> &title)
{
    QString label = spelledOut(tag);
    if (title && !title->isEmpty())
        label += u" \u00B7 "_s + *title;
    return label;
}

QString compactTags(const QString &text)
{
    return rewriteTags(text, [](const QString &found) { return compact(found); });
}

QString spelledOutTags(const QString &text)
{
    return rewriteTags(text, [](const QString &found) { return spelledOut(found); });
}

} // namespace kivora::EpisodeLabel
