#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration>

namespace kivora::ui {

// The reference card of the keyboard shortcuts: the rows the card lists and their grouping. It
// only describes them; the menus and views that own the commands bind the keys.
class KeyboardShortcutList : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(KeyboardShortcuts)
    QML_SINGLETON

    // The standard list as [{ keys, action, category }].
    Q_PROPERTY(QVariantList standard READ standardRows CONSTANT)

public:
    struct Shortcut
    {
        QString keys;
        QString action;
        QString category;

        bool operator==(const Shortcut &) const = default;
    };
    struct Section
    {
        QString category;
        QList<Shortcut> rows;

        bool operator==(const Section &) const = default;
    };

    using QObject::QObject;

    static QList<Shortcut> standard();
    // One section per category, categories in ascending order, rows in list order.
    static QList<Section> sections(const QList<Shortcut> &shortcuts);

    QVariantList standardRows() const;
    // The sections of [{ keys, action, category }] rows as [{ category, rows }].
    Q_INVOKABLE QVariantList sections(const QVariantList &rows) const;
};

} // namespace kivora::ui
