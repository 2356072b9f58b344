// How many release names per second the pattern-only episode reader and the release-group reader
// get through on one core. The watchlist shortcut runs both on every downloaded file, and a
// library import hands over thousands of names at once.

#include "renamer/parsing/FilenameParser.h"
#include "renamer/parsing/ReleaseText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Ten thousand names in the shapes downloads really have: TV episodes and ranges, anime with
// dashes and ordinal seasons, dated shows, films, batches and oddities, with and without groups.
QStringList releaseNames()
{
    const QStringList titles {
        u"The.Quiet.Harbour"_s, u"Night Shift"_s, u"Kestrel Storm"_s,
        u"Zephyr_Lights"_s,     u"Moon"_s,        u"Ashen Crown"_s,
        u"Blue.Lagoon.City"_s,  u"Iron Fields"_s, u"Sora no Kanata"_s,
        u"Hoshi to Tsuki"_s,    u"Casanova"_s,    u"Special.Forces"_s,
    };
    const QStringList qualities {u"1080p"_s, u"720p"_s, u"2160p.WEB-DL.DDP5.1.x265"_s,
                                 u"BluRay.x264"_s, u"HDTV"_s};
    const QStringList groups {u"NTb"_s, u"FLUX"_s, u"x265"_s, u"SubsPlease"_s, u"Erai-raws"_s};

    QStringList names;
    names.reserve(10000);
    for (int i = 0; names.size() < 10000; ++i) {
        const QString &title = titles.at(i % titles.size());
        const QString &quality = qualities.at((i / 3) % qualities.size());
        const QString &group = groups.at((i / 7) % groups.size());
        const int season = 1 + i % 12;
        const int episode = 1 + (i * 7) % 120;
        const QString s = QString::number(season).rightJustified(2, u'0');
        const QString e = QString::number(episode).rightJustified(2, u'0');
        switch (i % 12) {
        case 0:
            names << u"%1.S%2E%3.%4-%5.mkv"_s.arg(title, s, e, quality, group);
            break;
        case 1:
            names << u"%1.S%2E%3-E%4.%5.mkv"_s.arg(title, s, e, QString::number(episode + 1),
                                                   quality);
            break;
        case 2:
            names << u"[%1] %2 - %3 [%4].mkv"_s.arg(group, title, e, quality);
            break;
        case 3:
            names << u"[%1] %2 2nd Season - %3v2 [%4].mkv"_s.arg(group, title, e, quality);
            break;
        case 4:
            names << u"%1.%2.%3.%4.%5.mkv"_s.arg(title, QString::number(2000 + i % 25), s, e,
                                                 quality);
            break;
        case 5:
            names << u"%1.%2.%3.%4-%5.mkv"_s.arg(title, QString::number(1990 + i % 30), quality,
                                                 u"DTS"_s, group);
            break;
        case 6:
            names << u"[%1] %2 - 01-%3 [Batch].mkv"_s.arg(group, title, e);
            break;
        case 7:
            names << u"%1 %2x%3 %4.avi"_s.arg(title, QString::number(season), e, quality);
            break;
        case 8:
            names << u"%1 Part-0%2 %3.mkv"_s.arg(title, QString::number(1 + i % 3), quality);
            break;
        case 9:
            names << u"%1-%2.mp4"_s.arg(title.split(u' ').first(), e);
            break;
        case 10:
            names << u"%1 OVA %2 (%3).mkv"_s.arg(title, QString::number(1 + i % 4), quality);
            break;
        default:
            names << u"%1 Season %2 E%3 [%4].mkv"_s.arg(title, QString::number(season), e, quality);
            break;
        }
    }
    return names;
}

template<typename Work>
double namesPerSecond(const QStringList &names, int rounds, Work work)
{
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        for (const QString &name : names)
            work(name);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    return double(names.size()) * rounds / seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList names = releaseNames();
    constexpr int rounds = 20;

    // Everything is compiled on first use; keep that out of the figures.
    qint64 checksum = 0;
    for (const QString &name : names) {
        checksum += kivora::parseLocalEpisode(name).has_value();
        checksum += kivora::releaseGroup(name).has_value();
    }

    const double both = namesPerSecond(names, rounds, [&](const QString &name) {
        const auto parse = kivora::parseLocalEpisode(name);
        const auto group = kivora::releaseGroup(name);
        checksum += parse.has_value() + (group ? group->size() : 0);
    });
    const double episodes = namesPerSecond(names, rounds, [&](const QString &name) {
        checksum += kivora::parseLocalEpisode(name).has_value();
    });
    const double groups = namesPerSecond(names, rounds, [&](const QString &name) {
        checksum += kivora::releaseGroup(name).has_value();
    });

    std::printf("bench_localparse: %lld names, %d rounds (checksum %lld)\n",
                static_cast<long long>(names.size()), rounds, static_cast<long long>(checksum));
    std::printf("  parseLocalEpisode + releaseGroup: %10.0f names/s\n", both);
    std::printf("  parseLocalEpisode alone:          %10.0f names/s\n", episodes);
    std::printf("  releaseGroup alone:               %10.0f names/s\n", groups);
    const bool fastEnough = both > 100000.0;
    std::printf("  target 100000 names/s on one core: %s\n", fastEnough ? "met" : "MISSED");
    return fastEnough ? 0 : 1;
}
