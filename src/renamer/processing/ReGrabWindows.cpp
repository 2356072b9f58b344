#include "renamer/processing/ReGrabWindows.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

QString ReGrabWindows::key(int seriesId, int season, int episode)
{
    return u"%1-S%2E%3"_s.arg(QString::number(seriesId),
                              QString::number(season).rightJustified(2, u'0'),
                              QString::number(episode).rightJustified(2, u'0'));
}

void ReGrabWindows::open(const QString &key, const QDateTime &now)
{
    entries.insert(key, now);
}

bool ReGrabWindows::isOpen(const QString &key, const QDateTime &now) const
{
    const auto found = entries.constFind(key);
    if (found == entries.cend())
        return false;
    return found->msecsTo(now) < std::chrono::milliseconds(windowLength).count();
}

bool ReGrabWindows::prune(const QDateTime &now)
{
    const QDateTime cutOff = now.addSecs(-windowLength.count());
    bool removed = false;
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (*entry <= cutOff) {
            entry = entries.erase(entry);
            removed = true;
        } else {
            ++entry;
        }
    }
    return removed;
}

void fromJson(const json::Value &value, ReGrabWindows &out)
{
    out.entries = value.get<QMap<QString, QDateTime>>(u"entries");
}

QJsonValue toJson(const ReGrabWindows &windows, const json::EncodeOptions &options)
{
    return json::ObjectBuilder(options).add(u"entries", windows.entries).object();
}

} // namespace kivora
