// How fast titles are cleaned for a search and compared by edit distance. The renamer cleans
// every file's title several times and compares it against each candidate TMDB answers, so a
// library import runs both thousands of times.

#include "core/text/TitleText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

namespace {

// Five thousand titles in the shapes file names and TMDB answers have, Latin and not.
QStringList titles()
{
    const QStringList stems {
        u"The.Quiet.Harbour"_s,  u"Night_Shift"_s,        u"Amélie"_s,
        u"Don\u2019t Look Up"_s, u"東京リベンジャーズ"_s, u"Spider-Man: Home"_s,
        u"Ashen Crown"_s,        u"Sora no Kanata"_s,     u"Ле́то"_s,
        u"Blue.Lagoon.City"_s,   u"Iron Fields"_s,        u"Casanova"_s,
    };
    const QStringList tails {u"[1080p]-Group"_s, u"(2021)"_s, u"2049"_s, QString(), u"S01"_s};
    QStringList result;
    result.reserve(5000);
    for (int i = 0; result.size() < 5000; ++i)
        result.append(stems.at(i % stems.size()) + u' ' + tails.at((i / 5) % tails.size()));
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList names = titles();

    QElapsedTimer timer;
    timer.start();
    qsizetype characters = 0;
    for (const QString &name : names)
        characters += kivora::text::normalizedSearchTitle(name).size();
    const double cleanMs = double(timer.nsecsElapsed()) / 1e6;

    timer.restart();
    qsizetype distance = 0;
    for (qsizetype i = 0; i < names.size(); ++i)
        distance +=
            kivora::text::levenshteinDistance(names.at(i), names.at((i * 7 + 3) % names.size()));
    const double distanceMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("normalizedSearchTitle: %lld titles in %.1f ms (%.0f per second, %lld chars)\n",
                static_cast<long long>(names.size()), cleanMs,
                double(names.size()) / cleanMs * 1000.0, static_cast<long long>(characters));
    std::printf("levenshteinDistance: %lld pairs in %.1f ms (%.0f per second, total %lld)\n",
                static_cast<long long>(names.size()), distanceMs,
                double(names.size()) / distanceMs * 1000.0, static_cast<long long>(distance));
    return 0;
}
