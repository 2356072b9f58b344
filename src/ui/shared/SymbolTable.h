#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kivora::ui {

// The views name their icons by system symbol name ("checkmark.circle.fill"); settings and
// household profiles store those names too. This table maps each name to the vendored icon drawn
// for it, at render time only. A name outside the table draws the generic icon, never nothing.
class SymbolTable
{
public:
    enum class Match {
        closest, // the icon of the set nearest in meaning
        generic, // nothing in the set fits: the generic icon
    };

    struct Entry
    {
        QString symbol;
        QString icon; // file name in icons/bootstrap/, without ".svg"
        Match match = Match::closest;
        bool operator==(const Entry &) const = default;
    };

    static const QList<Entry> &entries();
    static std::optional<Entry> find(const QString &symbol);
    // The icon for a symbol name; the generic icon for a name the table lacks.
    static QString iconFor(const QString &symbol);
    static QString fallbackIcon();
    // Where the module's resources keep an icon's SVG.
    static QString resourcePath(const QString &icon);
};

} // namespace kivora::ui
