#include "core/text/LanguageCodes.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// Three-letter ISO 639-2 codes (both the bibliographic and the terminology forms) and the
// Norwegian variants, mapped to the two-letter codes the rest of the program compares.
const QHash<QString, QString> &languageCodeTable()
{
    static const QHash<QString, QString> table = [] {
        const char16_t *const pairs[][2] = {
            {u"jpn", u"ja"}, {u"eng", u"en"}, {u"fre", u"fr"},  {u"fra", u"fr"}, {u"ger", u"de"},
            {u"deu", u"de"}, {u"spa", u"es"}, {u"ita", u"it"},  {u"por", u"pt"}, {u"rus", u"ru"},
            {u"zho", u"zh"}, {u"chi", u"zh"}, {u"kor", u"ko"},  {u"ara", u"ar"}, {u"hin", u"hi"},
            {u"tha", u"th"}, {u"vie", u"vi"}, {u"pol", u"pl"},  {u"nld", u"nl"}, {u"dut", u"nl"},
            {u"swe", u"sv"}, {u"nor", u"no"}, {u"nob", u"no"},  {u"nno", u"no"}, {u"nb", u"no"},
            {u"nn", u"no"},  {u"dan", u"da"}, {u"fin", u"fi"},  {u"ces", u"cs"}, {u"cze", u"cs"},
            {u"hun", u"hu"}, {u"tur", u"tr"}, {u"ron", u"ro"},  {u"rum", u"ro"}, {u"ind", u"id"},
            {u"msa", u"ms"}, {u"may", u"ms"}, {u"heb", u"he"},  {u"ell", u"el"}, {u"gre", u"el"},
            {u"ukr", u"uk"}, {u"cat", u"ca"}, {u"hrv", u"hr"},  {u"srp", u"sr"}, {u"bul", u"bg"},
            {u"slk", u"sk"}, {u"slo", u"sk"}, {u"lit", u"lt"},  {u"lav", u"lv"}, {u"est", u"et"},
            {u"fil", u"tl"}, {u"tam", u"ta"}, {u"tel", u"te"},  {u"ben", u"bn"}, {u"urd", u"ur"},
            {u"fas", u"fa"}, {u"per", u"fa"}, {u"und", u"und"},
        };
        QHash<QString, QString> map;
        map.reserve(std::size(pairs));
        for (const auto &pair : pairs) {
            const QString from = QString::fromUtf16(pair[0]);
            Q_ASSERT(!map.contains(from));
            map.insert(from, QString::fromUtf16(pair[1]));
        }
        return map;
    }();
    return table;
}

} // namespace

QString normalizedLanguageCode(const QString &code)
{
    const QString lowered = code.trimmed().toLower();
    if (lowered.isEmpty())
        return u"und"_s;
    return languageCodeTable().value(lowered, lowered);
}

} // namespace kivora
