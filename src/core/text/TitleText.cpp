#include "core/text/TitleText.h"

#include "core/text/VisibleText.h"

#include <QCryptographicHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace kivora::text {

namespace {

constexpr auto kUnicode = QRegularExpression::UseUnicodePropertiesOption;

// Runs of two or more white-space characters (Unicode white space, line ends included) become one
// blank; a single one is left as it is.
QString collapsedWhiteSpace(const QString &text)
{
    static const QRegularExpression runs(u"\\s{2,}"_s, kUnicode);
    return QString(text).replace(runs, u" "_s);
}

bool isAlphanumeric(char32_t u)
{
    switch (QChar::category(u)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

// Blanks in the narrow sense: space separators and the tab, not line ends.
bool isBlank(char32_t u)
{
    return u == U'\t' || QChar::category(u) == QChar::Separator_Space;
}

// The grapheme clusters of `text`, as written.
QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

// The grapheme clusters in composed form, so that two spellings of "é" compare equal.
QStringList comparableCharacters(const QString &text)
{
    QStringList result = graphemes(text);
    for (QString &c : result)
        c = c.normalized(QString::NormalizationForm_C);
    return result;
}

template<class Entry>
const Entry *firstEntryWithWord(const QList<Entry> &table, const QString &query)
{
    const QString word =
        trimmedSpacesAndTabs(query.toLower()).normalized(QString::NormalizationForm_C);
    if (word.isEmpty())
        return nullptr;
    for (const Entry &entry : table) {
        if (entry.words.contains(word))
            return &entry;
    }
    return nullptr;
}

struct GenreEntry
{
    QStringList words;
    QString displayName;
    int movieGenre;
    int tvGenre; // 0: none
    QString icon;
};

const QList<GenreEntry> &genreTable()
{
    static const QList<GenreEntry> table {
        {{u"action"_s}, u"Action"_s, 28, 10759, u"bolt.fill"_s},
        {{u"comedy"_s, u"comedies"_s}, u"Comedy"_s, 35, 35, u"face.smiling.fill"_s},
        {{u"romcom"_s, u"rom com"_s, u"romantic comedy"_s},
         u"Romantic Comedy"_s,
         10749,
         0,
         u"heart.circle"_s},
        {{u"drama"_s}, u"Drama"_s, 18, 18, u"theatermasks.fill"_s},
        {{u"horror"_s, u"scary"_s}, u"Horror"_s, 27, 0, u"eyes.inverse"_s},
        {{u"sci-fi"_s, u"scifi"_s, u"science fiction"_s}, u"Sci-Fi"_s, 878, 10765, u"sparkles"_s},
        {{u"romance"_s, u"romantic"_s}, u"Romance"_s, 10749, 0, u"heart.fill"_s},
        {{u"thriller"_s, u"thrillers"_s}, u"Thriller"_s, 53, 0, u"exclamationmark.triangle.fill"_s},
        {{u"animation"_s, u"animated"_s, u"cartoon"_s},
         u"Animation"_s,
         16,
         16,
         u"pencil.and.outline"_s},
        {{u"anime"_s}, u"Anime"_s, 16, 16, u"circle.circle.fill"_s},
        {{u"documentary"_s, u"documentaries"_s, u"docs"_s},
         u"Documentary"_s,
         99,
         99,
         u"doc.text.fill"_s},
        {{u"fantasy"_s}, u"Fantasy"_s, 14, 10765, u"wand.and.stars"_s},
        {{u"crime"_s}, u"Crime"_s, 80, 80, u"magnifyingglass"_s},
        {{u"mystery"_s}, u"Mystery"_s, 9648, 9648, u"questionmark.circle.fill"_s},
        {{u"family"_s}, u"Family"_s, 10751, 10751, u"figure.2.and.child.holdinghands"_s},
        {{u"adventure"_s}, u"Adventure"_s, 12, 10759, u"map.fill"_s},
        {{u"war"_s}, u"War"_s, 10752, 10768, u"shield.fill"_s},
        {{u"western"_s}, u"Western"_s, 37, 37, u"sun.dust.fill"_s},
        {{u"music"_s, u"musical"_s}, u"Music"_s, 10402, 0, u"music.note"_s},
        {{u"history"_s, u"historical"_s}, u"History"_s, 36, 0, u"book.fill"_s},
    };
    return table;
}

struct NationalityEntry
{
    QStringList words;
    QString displayName;
    QString languageCode;
};

const QList<NationalityEntry> &nationalityTable()
{
    static const QList<NationalityEntry> table {
        {{u"korean"_s, u"k-drama"_s, u"kdrama"_s, u"korea"_s}, u"Korean"_s, u"ko"_s},
        {{u"japanese"_s, u"j-drama"_s, u"jdrama"_s, u"japan"_s}, u"Japanese"_s, u"ja"_s},
        {{u"chinese"_s, u"mandarin"_s, u"china"_s, u"c-drama"_s, u"cdrama"_s},
         u"Chinese"_s,
         u"zh"_s},
        {{u"hindi"_s, u"bollywood"_s, u"indian"_s, u"india"_s}, u"Hindi"_s, u"hi"_s},
        {{u"tamil"_s}, u"Tamil"_s, u"ta"_s},
        {{u"telugu"_s, u"tollywood"_s}, u"Telugu"_s, u"te"_s},
        {{u"thai"_s, u"thailand"_s}, u"Thai"_s, u"th"_s},
        {{u"french"_s, u"france"_s}, u"French"_s, u"fr"_s},
        {{u"spanish"_s, u"spain"_s}, u"Spanish"_s, u"es"_s},
        {{u"german"_s, u"germany"_s}, u"German"_s, u"de"_s},
        {{u"italian"_s, u"italy"_s}, u"Italian"_s, u"it"_s},
        {{u"portuguese"_s, u"brazilian"_s, u"brazil"_s, u"portugal"_s}, u"Portuguese"_s, u"pt"_s},
        {{u"russian"_s, u"russia"_s}, u"Russian"_s, u"ru"_s},
        {{u"turkish"_s, u"turkey"_s, u"turkiye"_s}, u"Turkish"_s, u"tr"_s},
        {{u"arabic"_s, u"arab"_s}, u"Arabic"_s, u"ar"_s},
        {{u"persian"_s, u"iranian"_s, u"farsi"_s, u"iran"_s}, u"Persian"_s, u"fa"_s},
        {{u"polish"_s, u"poland"_s}, u"Polish"_s, u"pl"_s},
        {{u"dutch"_s, u"netherlands"_s, u"holland"_s}, u"Dutch"_s, u"nl"_s},
        {{u"swedish"_s, u"sweden"_s}, u"Swedish"_s, u"sv"_s},
        {{u"danish"_s, u"denmark"_s}, u"Danish"_s, u"da"_s},
        {{u"norwegian"_s, u"norway"_s}, u"Norwegian"_s, u"no"_s},
        {{u"finnish"_s, u"finland"_s}, u"Finnish"_s, u"fi"_s},
        {{u"romanian"_s, u"romania"_s}, u"Romanian"_s, u"ro"_s},
        {{u"greek"_s, u"greece"_s}, u"Greek"_s, u"el"_s},
        {{u"czech"_s, u"czech republic"_s, u"czechia"_s}, u"Czech"_s, u"cs"_s},
        {{u"hungarian"_s, u"hungary"_s}, u"Hungarian"_s, u"hu"_s},
        {{u"ukrainian"_s, u"ukraine"_s}, u"Ukrainian"_s, u"uk"_s},
        {{u"filipino"_s, u"tagalog"_s, u"philippines"_s, u"pinoy"_s}, u"Filipino"_s, u"tl"_s},
        {{u"indonesian"_s, u"indonesia"_s}, u"Indonesian"_s, u"id"_s},
        {{u"malay"_s, u"malaysian"_s, u"malaysia"_s}, u"Malay"_s, u"ms"_s},
        {{u"vietnamese"_s, u"vietnam"_s}, u"Vietnamese"_s, u"vi"_s},
        {{u"hebrew"_s, u"israeli"_s, u"israel"_s}, u"Hebrew"_s, u"he"_s},
        {{u"bengali"_s, u"bangladeshi"_s, u"bangladesh"_s}, u"Bengali"_s, u"bn"_s},
        {{u"cantonese"_s, u"hong kong"_s, u"hongkong"_s}, u"Cantonese"_s, u"cn"_s},
        {{u"icelandic"_s, u"iceland"_s}, u"Icelandic"_s, u"is"_s},
        {{u"serbian"_s, u"serbia"_s}, u"Serbian"_s, u"sr"_s},
        {{u"croatian"_s, u"croatia"_s}, u"Croatian"_s, u"hr"_s},
        {{u"bulgarian"_s, u"bulgaria"_s}, u"Bulgarian"_s, u"bg"_s},
        {{u"estonian"_s, u"estonia"_s}, u"Estonian"_s, u"et"_s},
        {{u"latvian"_s, u"latvia"_s}, u"Latvian"_s, u"lv"_s},
        {{u"lithuanian"_s, u"lithuania"_s}, u"Lithuanian"_s, u"lt"_s},
        {{u"slovenian"_s, u"slovenia"_s}, u"Slovenian"_s, u"sl"_s},
        {{u"slovak"_s, u"slovakia"_s}, u"Slovak"_s, u"sk"_s},
        {{u"georgian"_s, u"georgia"_s}, u"Georgian"_s, u"ka"_s},
        {{u"nigerian"_s, u"nollywood"_s, u"nigeria"_s}, u"Nigerian"_s, u"en"_s},
        {{u"afrikaans"_s, u"south african"_s, u"south africa"_s}, u"Afrikaans"_s, u"af"_s},
        {{u"swahili"_s, u"kenyan"_s, u"kenya"_s}, u"Swahili"_s, u"sw"_s},
        {{u"catalan"_s, u"catalonia"_s}, u"Catalan"_s, u"ca"_s},
        {{u"galician"_s, u"galicia"_s}, u"Galician"_s, u"gl"_s},
        {{u"basque"_s}, u"Basque"_s, u"eu"_s},
        {{u"welsh"_s, u"wales"_s}, u"Welsh"_s, u"cy"_s},
        {{u"punjabi"_s, u"punjab"_s}, u"Punjabi"_s, u"pa"_s},
        {{u"marathi"_s, u"maharashtra"_s}, u"Marathi"_s, u"mr"_s},
        {{u"kannada"_s, u"karnataka"_s}, u"Kannada"_s, u"kn"_s},
        {{u"malayalam"_s, u"kerala"_s, u"mollywood"_s}, u"Malayalam"_s, u"ml"_s},
        {{u"burmese"_s, u"myanmar"_s, u"burma"_s}, u"Burmese"_s, u"my"_s},
        {{u"khmer"_s, u"cambodian"_s, u"cambodia"_s}, u"Khmer"_s, u"km"_s},
        {{u"mongolian"_s, u"mongolia"_s}, u"Mongolian"_s, u"mn"_s},
        {{u"nepali"_s, u"nepal"_s}, u"Nepali"_s, u"ne"_s},
        {{u"sinhala"_s, u"sinhalese"_s, u"sri lankan"_s, u"sri lanka"_s}, u"Sinhala"_s, u"si"_s},
        {{u"urdu"_s, u"pakistan"_s, u"pakistani"_s, u"lollywood"_s}, u"Urdu"_s, u"ur"_s},
        {{u"albanian"_s, u"albania"_s}, u"Albanian"_s, u"sq"_s},
        {{u"armenian"_s, u"armenia"_s}, u"Armenian"_s, u"hy"_s},
        {{u"azerbaijani"_s, u"azerbaijan"_s}, u"Azerbaijani"_s, u"az"_s},
        {{u"kazakh"_s, u"kazakhstan"_s}, u"Kazakh"_s, u"kk"_s},
        {{u"uzbek"_s, u"uzbekistan"_s}, u"Uzbek"_s, u"uz"_s},
    };
    return table;
}

} // namespace

QString normalizedSearchTitle(const QString &title)
{
    static const QRegularExpression bracketed(u"\\[[^\\]]+\\]"_s, kUnicode);
    static const QRegularExpression separators(u"[/:\\._-]+"_s, kUnicode);
    QString text = QString(title).replace(bracketed, u" "_s).replace(separators, u" "_s);

    QString kept;
    kept.reserve(text.size());
    for (const char32_t u : text.toUcs4()) {
        if (isAlphanumeric(u) || isBlank(u) || u == U'\'')
            kept.append(QString::fromUcs4(&u, 1));
    }
    return trimmedSpacesAndTabs(collapsedWhiteSpace(kept));
}

std::optional<QString> splitTitleAndYear(const QString &title)
{
    static const QRegularExpression parenthesisedYear(u"\\s*\\((19|20)\\d{2}\\)$"_s, kUnicode);
    static const QRegularExpression bareYear(u"\\s+(19|20)\\d{2}$"_s, kUnicode);
    const QString trimmed = trimmedSpacesAndTabs(title);
    for (const QRegularExpression *pattern : {&parenthesisedYear, &bareYear}) {
        const QRegularExpressionMatch found = pattern->match(trimmed);
        if (!found.hasMatch())
            continue;
        const QString rest = trimmedSpacesAndTabs(trimmed.left(found.capturedStart()));
        if (!rest.isEmpty())
            return rest;
    }
    return std::nullopt;
}

QString collapsedCharacterRuns(const QString &text)
{
    const QStringList written = graphemes(text);
    if (written.size() < 3)
        return text;
    QString result;
    result.reserve(text.size());
    QString last;
    QString beforeLast;
    for (const QString &c : written) {
        const QString comparable = c.normalized(QString::NormalizationForm_C);
        if (!last.isNull() && !beforeLast.isNull() && comparable == last
            && comparable == beforeLast)
            continue;
        result.append(c);
        beforeLast = last;
        last = comparable;
    }
    return result;
}

qsizetype levenshteinDistance(const QString &a, const QString &b)
{
    const QStringList first = comparableCharacters(a.toLower());
    const QStringList second = comparableCharacters(b.toLower());
    if (first.isEmpty())
        return second.size();
    if (second.isEmpty())
        return first.size();
    // Two rows of the table are enough: each cell needs only its own row and the one above.
    QList<qsizetype> previous(second.size() + 1);
    QList<qsizetype> current(second.size() + 1);
    for (qsizetype j = 0; j <= second.size(); ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= first.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= second.size(); ++j) {
            const qsizetype substitution =
                previous[j - 1] + (first.at(i - 1) == second.at(j - 1) ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[second.size()];
}

QString shortSHA256Hex(const QString &text)
{
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.left(8).toHex());
}

QString normalizedPunctuation(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (const char32_t u : text.toUcs4()) {
        switch (u) {
        case 0x0009:
        case 0x000A:
        case 0x000D:
        case 0x00A0:
        case 0x2007:
        case 0x200B:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0xFEFF:
            folded.append(u' ');
            break;
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2212:
            folded.append(u'-');
            break;
        case 0x02BC:
        case 0x2018:
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
        case 0xFF07:
            folded.append(u'\'');
            break;
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x201F:
        case 0x2033:
            folded.append(u'"');
            break;
        default:
            folded.append(QString::fromUcs4(&u, 1));
        }
    }
    return trimmedSpacesAndTabs(collapsedWhiteSpace(folded));
}

std::optional<GenreSearchMatch> GenreSearchMatch::match(const QString &query)
{
    const GenreEntry *entry = firstEntryWithWord(genreTable(), query);
    if (!entry)
        return std::nullopt;
    GenreSearchMatch result {entry->displayName, QString::number(entry->movieGenre), std::nullopt,
                             entry->icon};
    if (entry->tvGenre != 0)
        result.tvGenreId = QString::number(entry->tvGenre);
    return result;
}

std::optional<NationalitySearchMatch> NationalitySearchMatch::match(const QString &query)
{
    const NationalityEntry *entry = firstEntryWithWord(nationalityTable(), query);
    if (!entry)
        return std::nullopt;
    return NationalitySearchMatch {entry->displayName, entry->languageCode, u"flag.fill"_s};
}

QString withoutNonSpacingMarks(const QString &title)
{
    QString stripped;
    for (const char32_t u : title.normalized(QString::NormalizationForm_D).toUcs4()) {
        if (QChar::category(u) != QChar::Mark_NonSpacing)
            stripped.append(QString::fromUcs4(&u, 1));
    }
    return stripped;
}

} // namespace kivora::text
