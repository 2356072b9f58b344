#pragma once

#include "core/AppLogger.h"

#include <QList>
#include <QString>

namespace kivora {

// One candidate's running score and the lines that explain it, in the order the steps wrote them.
// The signals write here rather than to the logger so that the whole reasoning can be read back;
// the scoring pass hands the lines to the logger before it moves on.
struct ScoreSheet
{
    struct Line
    {
        LogLevel level = LogLevel::debug;
        QString text;
        bool operator==(const Line &) const = default;
    };

    qint64 score = 0;
    QList<Line> lines;

    // Adds `change` and writes `reason` followed by ". New score: <score>.".
    void change(qint64 change, const QString &reason)
    {
        score += change;
        note(reason + QStringLiteral(". New score: ") + QString::number(score) + u'.');
    }
    void note(const QString &text, LogLevel level = LogLevel::debug)
    {
        lines.append({level, text});
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Line &line : lines)
            result.append(line.text);
        return result;
    }
};

} // namespace kivora
