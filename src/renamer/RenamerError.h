#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace kivora {

// The renamer's failures, each with the sentence shown to the user for the file.
class RenamerError : public std::exception
{
public:
    enum class Case {
        fileNotProcessable,
    };

    // The file is not to be processed; `reason` is a whole user-facing sentence.
    static RenamerError fileNotProcessable(const QString &reason);

    Case errorCase() const { return m_case; }
    // fileNotProcessable only.
    const QString &reason() const { return m_reason; }

    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    explicit RenamerError(Case errorCase);

    Case m_case;
    QString m_reason;
    QByteArray m_what;
};

} // namespace kivora
