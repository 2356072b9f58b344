#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kivora {

// One feedback submission as it is posted: the form's text fields, then its file parts, each in
// this order. Names may repeat (every screenshot goes under "attachments").
struct FeedbackPayload
{
    struct Field
    {
        QString name;
        QString value;

        bool operator==(const Field &) const = default;
    };

    struct File
    {
        QString fieldName;
        QString filename;
        QString contentType;
        QByteArray data;

        bool operator==(const File &) const = default;
    };

    QList<Field> fields;
    QList<File> files;

    // What the feedback form shows before sending: a "name: value" line per field, then an
    // "attachment: <file name> (<size> KB)" line per file, its size in KiB with one decimal;
    // lines joined by line feeds, none after the last.
    [[nodiscard]] QString reviewText() const;

    bool operator==(const FeedbackPayload &) const = default;
};

} // namespace kivora
