#include "ui/shared/KeyboardShortcutList.h"

#include <QMap>
#include <QVariantMap>

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui {

namespace {

QVariantMap rowOf(const KeyboardShortcutList::Shortcut &shortcut)
{
    return {{u"keys"_s, shortcut.keys},
            {u"action"_s, shortcut.action},
            {u"category"_s, shortcut.category}};
}

} // namespace

QList<KeyboardShortcutList::Shortcut> KeyboardShortcutList::standard()
{
    return {
        {u"⌘O"_s, u"Import Files"_s, u"File Operations"_s},
        {u"⌘K"_s, u"Clear All Files"_s, u"File Operations"_s},
        {u"⌘R"_s, u"Rename Files"_s, u"File Operations"_s},
        {u"⌘Z"_s, u"Undo Last Rename"_s, u"File Operations"_s},
        {u"⇧⌘M"_s, u"Manual Match"_s, u"Matching"_s},
        {u"⌘,"_s, u"Open Settings"_s, u"Navigation"_s},
        {u"⌘W"_s, u"Close Window"_s, u"Navigation"_s},
        {u"⌘Q"_s, u"Quit App"_s, u"Navigation"_s},
        {u"⌘A"_s, u"Select All"_s, u"Selection"_s},
        {u"Space"_s, u"Toggle Selection"_s, u"Selection"_s},
        {u"⌫"_s, u"Delete Selected"_s, u"Selection"_s},
    };
}

QList<KeyboardShortcutList::Section>
KeyboardShortcutList::sections(const QList<Shortcut> &shortcuts)
{
    // QMap orders its keys as plain string comparison does.
    QMap<QString, QList<Shortcut>> groups;
    for (const Shortcut &shortcut : shortcuts)
        groups[shortcut.category].append(shortcut);
    QList<Section> result;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        result.append({group.key(), group.value()});
    return result;
}

QVariantList KeyboardShortcutList::standardRows() const
{
    QVariantList rows;
    for (const Shortcut &shortcut : standard())
        rows.append(rowOf(shortcut));
    return rows;
}

QVariantList KeyboardShortcutList::sections(const QVariantList &rows) const
{
    QList<Shortcut> shortcuts;
    for (const QVariant &row : rows) {
        const QVariantMap map = row.toMap();
        shortcuts.append({map.value(u"keys"_s).toString(), map.value(u"action"_s).toString(),
                          map.value(u"category"_s).toString()});
    }
    QVariantList result;
    for (const Section &section : sections(shortcuts)) {
        QVariantList sectionRows;
        for (const Shortcut &shortcut : section.rows)
            sectionRows.append(rowOf(shortcut));
        result.append(QVariantMap {{u"category"_s, section.category}, {u"rows"_s, sectionRows}});
    }
    return result;
}

} // namespace kivora::ui
