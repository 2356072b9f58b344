#include "platform/FolderBookmark.h"
#include "renamer/naming/MovieClassificationEngine.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

using Engine = MovieClassificationEngine;
using Source = Engine::MatchSource;
using Movie = TMDB::TMDBMovieDetails;

namespace {

MovieCategoryRule rule(const QString &name, const QStringList &keywords)
{
    MovieCategoryRule made;
    made.name = name;
    made.keywords = keywords;
    made.isEnabled = true;
    made.targetDirectory = u"/library/"_s + name;
    return made;
}

Movie movie(const QString &title, const QStringList &keywords = {},
            std::optional<QString> overview = std::nullopt,
            std::optional<QString> originalTitle = std::nullopt)
{
    Movie made;
    made.title = title;
    made.overview = std::move(overview);
    made.originalTitle = std::move(originalTitle);
    if (!keywords.isEmpty()) {
        QList<Movie::Keyword> list;
        for (const QString &keyword : keywords)
            list.append({keyword});
        made.keywords = Movie::KeywordsContainer {list};
    }
    return made;
}

} // namespace

class TestMovieClassificationEngine : public QObject
{
    Q_OBJECT

private slots:
    void classifies_data();
    void classifies();
    void resultCarriesTheRuleAndItsFolder();
    void folderFallsBackFromBookmarkToPath();
    void matchSourceRawValues();
};

void TestMovieClassificationEngine::classifies_data()
{
    QTest::addColumn<QList<MovieCategoryRule>>("rules");
    QTest::addColumn<Movie>("film");
    QTest::addColumn<QString>("category"); // empty: no match
    QTest::addColumn<std::optional<Source>>("source");

    const MovieCategoryRule christmas = rule(u"Christmas"_s, {u"christmas"_s, u"santa"_s});
    const MovieCategoryRule horror = rule(u"Horror"_s, {u"horror"_s});
    MovieCategoryRule disabled = christmas;
    disabled.isEnabled = false;
    MovieCategoryRule pathless = christmas;
    pathless.targetDirectory.clear();
    const QList<MovieCategoryRule> both {christmas, horror};
    const auto none = std::optional<Source>();

    QTest::newRow("first matching rule wins over a later title match")
        << both << movie(u"Horror Night"_s, {u"Christmas"_s}) << u"Christmas"_s
        << std::optional(Source::tmdbKeywords);
    QTest::newRow("trailing blank of a keyword trimmed for titles")
        << QList {rule(u"X"_s, {u"Christmas "_s})} << movie(u"A Christmas Story"_s) << u"X"_s
        << std::optional(Source::title);
    QTest::newRow("keyword followed by a letter")
        << both << movie(u"Christmastime"_s) << QString() << none;
    QTest::newRow("hyphen is a boundary") << both << movie(u"Post-Christmas Blues"_s)
                                          << u"Christmas"_s << std::optional(Source::title);
    QTest::newRow("digit is no boundary") << both << movie(u"Horror2"_s) << QString() << none;
    QTest::newRow("leading blank: no TMDB keyword match")
        << QList {rule(u"X"_s, {u" christmas"_s})} << movie(u"Elf"_s, {u"christmas"_s}) << QString()
        << none;
    QTest::newRow("original title") << both << movie(u"Noel"_s, {}, std::nullopt, u"Santa Claus"_s)
                                    << u"Christmas"_s << std::optional(Source::title);
    QTest::newRow("one overview keyword is not enough")
        << both << movie(u"Elf"_s, {}, u"Santa needs help."_s) << QString() << none;
    QTest::newRow("two overview keywords")
        << both << movie(u"Elf"_s, {}, u"Santa saves Christmas."_s) << u"Christmas"_s
        << std::optional(Source::overview);
    QTest::newRow("a keyword listed twice counts once")
        << QList {rule(u"X"_s, {u"Santa"_s, u"santa"_s})}
        << movie(u"Elf"_s, {}, u"Santa meets santa."_s) << QString() << none;
    QTest::newRow("pattern characters are literal")
        << QList {rule(u"X"_s, {u"(500) days"_s, u"dr. no"_s})} << movie(u"Drx No"_s) << QString()
        << none;
    QTest::newRow("pattern characters match themselves")
        << QList {rule(u"X"_s, {u"(500) days"_s})} << movie(u"(500) Days of Summer"_s) << u"X"_s
        << std::optional(Source::title);
    QTest::newRow("disabled and pathless rules never match")
        << QList {disabled, pathless} << movie(u"Christmas"_s, {u"christmas"_s}) << QString()
        << none;
}

void TestMovieClassificationEngine::classifies()
{
    QFETCH(QList<MovieCategoryRule>, rules);
    QFETCH(Movie, film);
    QFETCH(QString, category);
    QFETCH(std::optional<Source>, source);

    const Engine::ClassificationResult result = Engine::classify(film, rules);
    QCOMPARE(result.categoryName.value_or(QString()), category);
    QCOMPARE(result.matchSource, source);
}

void TestMovieClassificationEngine::resultCarriesTheRuleAndItsFolder()
{
    const MovieCategoryRule horror = rule(u"Horror"_s, {u"horror"_s});
    const Engine::ClassificationResult result =
        Engine::classify(movie(u"Horror Night"_s), {horror});
    QCOMPARE(result.matchedRule, horror);
    QCOMPARE(result.resolvedFolderURL, QUrl::fromLocalFile(u"/library/Horror"_s));
    QCOMPARE(Engine::classify(movie(u"Elf"_s), {horror}), Engine::ClassificationResult {});
}

void TestMovieClassificationEngine::folderFallsBackFromBookmarkToPath()
{
    test::TempFolder folder;
    const QString kept = folder.mkdir(u"kept"_s);
    const QString gone = folder.mkdir(u"gone"_s);
    GenreSortRule rule;
    rule.targetDirectory = u"/library/Drama"_s;

    rule.bookmarkData = platform::FolderBookmark::create(kept).data;
    QCOMPARE(Engine::resolveFolder(rule), QUrl::fromLocalFile(kept));

    rule.bookmarkData = platform::FolderBookmark::create(gone).data;
    QVERIFY(QDir(gone).removeRecursively());
    QCOMPARE(Engine::resolveFolder(rule), QUrl::fromLocalFile(u"/library/Drama"_s));

    rule.targetDirectory.clear();
    QCOMPARE(Engine::resolveFolder(rule), std::nullopt);
}

void TestMovieClassificationEngine::matchSourceRawValues()
{
    QCOMPARE(Engine::rawValue(Source::tmdbKeywords), u"TMDB keywords"_s);
    QCOMPARE(Engine::matchSourceFromRawValue(u"overview"_s), Source::overview);
    QCOMPARE(Engine::matchSourceFromRawValue(u"Title"_s), std::nullopt);
}

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestMovieClassificationEngine)
#include "tst_movieclassificationengine.moc"
