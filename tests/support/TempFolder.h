#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace kivora::test {

// A temporary folder removed with the object, with short ways to lay out files in it.
class TempFolder
{
public:
    TempFolder();

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    // The absolute path of `relative` inside the folder (nothing is created).
    QString filePath(const QString &relative) const;

    // Writes `contents` to `relative`, creating missing parent folders; returns the absolute path.
    QString write(const QString &relative, const QByteArray &contents = {});
    // Creates the folder `relative` (and its parents); returns the absolute path.
    QString mkdir(const QString &relative);

private:
    QTemporaryDir m_dir;
};

} // namespace kivora::test
