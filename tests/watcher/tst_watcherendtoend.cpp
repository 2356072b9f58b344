#include "renamer/naming/FilenameTemplateRenderer.h"
#include "renamer/processing/DedupCache.h"
#include "renamer/processing/PlexPathScan.h"
#include "renamer/processing/PostRenameWork.h"
#include "renamer/processing/RenameProcessingService.h"
#include "renamer/processing/RenameStatistics.h"
#include "renamer/shortcut/RequestItemSource.h"
#include "support/MatroskaFixtures.h"
#include "watcher/ProcessingFakes.h"
#include "watcher/WatcherFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace kivora {
namespace {

// Identifies every file as the film Heat (1995) and names it from the user's film template, in a
// folder of its own in the film library.
class TemplateEngine final : public RenamerBatchSource
{
public:
    explicit TemplateEngine(KivoSettingsStore &settings)
        : m_settings(settings)
    { }

    RenamerBatchStream processFiles(const QList<FilePair> &files) override
    {
        RenamerBatchStream stream;
        for (const FilePair &pair : files) {
            FilenameTemplateRenderer::Values values;
            values.title = u"Heat"_s;
            values.year = u"1995"_s;
            values.tmdbId = 949;
            const QString name = FilenameTemplateRenderer::renderWithinNameLimit(
                m_settings.movieFilenameTemplate(), MediaType::movie, values, u"mkv"_s);
            const QString folder = m_settings.moviesTargetURL().toLocalFile() + u"/Heat (1995)"_s;

            RenamerResult result;
            result.originalURL = pair.fileURL;
            result.securityScopedURL = pair.scopeURL;
            result.destinationScopedURL = m_settings.moviesTargetURL();
            result.targetDirectory = QUrl::fromLocalFile(folder);
            result.newURL = QUrl::fromLocalFile(folder + u'/' + name);
            result.chosenMatch.id = 949;
            result.chosenMatch.title = u"Heat"_s;
            result.parsedInfo.title = u"Heat"_s;
            result.parsedInfo.mediaType = MediaType::movie;
            RenamerBatchElement element;
            element.fileURL = pair.fileURL;
            element.result = result;
            stream.writer().push(element);
        }
        stream.writer().finish();
        return stream;
    }

private:
    KivoSettingsStore &m_settings;
};

// The subtitle attempt after a rename finds one and saves it beside the placed film.
class SubtitleFollowUp final : public PostRenameWork
{
public:
    QCoro::Task<> runPostRenameSideEffects(RenamerResult, MediaType, RenameSource) override
    {
        co_return;
    }
    bool shouldFetchForeignLanguageSubtitles(const RenamerResult &) const override { return false; }
    QCoro::Task<> runSubtitleAutoDownload(SubtitleJob job) override
    {
        const QString video = job.videoFile.toLocalFile();
        QFile subtitle(video.left(video.lastIndexOf(u'.')) + u'.' + job.language + u".srt"_s);
        if (subtitle.open(QIODevice::WriteOnly))
            subtitle.write("1\n00:00:01,000 --> 00:00:02,000\nHello\n");
        co_return;
    }
};

class NoStatistics final : public RenameStatistics
{
public:
    void recordRename(MediaType, const std::optional<QString> &, int, bool) override { }
    void addHistoryEntry(const QString &, const QString &, MediaType) override { }
};

class NoPlex final : public PlexPathScan
{
public:
    QCoro::Task<> scanPath(QString) override { co_return; }
};

class NoRequests final : public RequestItemSource
{
public:
    QList<WatchlistItem> requestItems() const override { return {}; }
};

} // namespace

class TestWatcherEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    // A film written into the watch folder waits until two scans measure the same size, is
    // identified, renamed from the film template and moved into the film library, where its
    // subtitle is saved beside it; the watch folder is left without it.
    void aDownloadedFilmEndsInTheLibrary()
    {
        test::WatcherFixture f;
        test::TempFolder library;
        KivoSettingsStore &store = f.store();
        store.setAutoApplyRenames(true);
        store.setMoviesTargetURL(QUrl::fromLocalFile(library.path()));
        store.setMovieFilenameTemplate(u"{Title} ({Year})"_s);
        store.setAutoDownloadSubtitles(true);

        TemplateEngine engine(store);
        test::TempFolder state;
        DedupCache dedup(state.filePath(u"dedup.json"_s), {}, f.settings.clock);
        NoStatistics statistics;
        SubtitleFollowUp followUp;
        NoPlex plex;
        NoRequests requests;
        RenameProcessingService processing(
            {store, dedup, statistics, followUp, plex, requests, f.settings.clock, {}});
        test::RecordingResults results;
        test::RecordingHistory history;
        test::RecordingNotices notices;
        f.configure = [&](WatcherService::Collaborators &collaborators) {
            collaborators.engine = &engine;
            collaborators.processor = &processing;
            collaborators.processed = &f.claims;
            collaborators.results = &results;
            collaborators.history = &history;
            collaborators.notices = &notices;
        };
        WatcherService &watcher = f.start();

        const QString download = f.downloads.filePath(u"Heat.1995.1080p.BluRay.x264-GRP/"_s
                                                      u"Heat.1995.1080p.BluRay.x264-GRP.mkv"_s);
        QVERIFY(QDir().mkpath(QFileInfo(download).path()));
        QVERIFY(test::encodeAudio(download, u"anullsrc=r=48000:cl=stereo"_s, u"ac3"_s, u"96k"_s));
        watcher.scanFolder(f.downloadsUrl());
        QVERIFY(f.handedOn.isEmpty());
        watcher.scanFolder(f.downloadsUrl());

        const QString placed = library.filePath(u"Heat (1995)/Heat (1995).mkv"_s);
        QTRY_COMPARE(history.batches.size(), 1);
        QVERIFY(QFileInfo(placed).isFile());
        QVERIFY(QFileInfo(library.filePath(u"Heat (1995)/Heat (1995).en.srt"_s)).isFile());
        QVERIFY(!QFileInfo::exists(download));
        // The download's folder had nothing else, so it went once the film was out.
        QTRY_VERIFY(!QFileInfo::exists(QFileInfo(download).path()));
        QCOMPARE(history.batches.first().size(), 1);
        QCOMPARE(history.batches.first().first().newURL, QUrl::fromLocalFile(placed));
        QCOMPARE(results.rows.size(), 1);
        QCOMPARE(results.rows.first().outcome, BeforeAfterOutcome::renamed);
        QCOMPARE(results.rows.first().afterURL, std::optional(QUrl::fromLocalFile(placed)));
        QCOMPARE(watcher.lastProcessedFile(), placed);
        QCOMPARE(notices.bodies,
                 QStringList {u"Kivora automatically renamed 1 new file(s) in your monitored "
                              u"folder."_s});
    }
};

} // namespace kivora

QTEST_GUILESS_MAIN(kivora::TestWatcherEndToEnd)
#include "tst_watcherendtoend.moc"
