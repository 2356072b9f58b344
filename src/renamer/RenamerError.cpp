#include "renamer/RenamerError.h"

using namespace Qt::Literals::StringLiterals;

namespace kivora {

RenamerError::RenamerError(Case errorCase)
    : m_case(errorCase)
{ }

RenamerError RenamerError::fileNotProcessable(const QString &reason)
{
    RenamerError error(Case::fileNotProcessable);
    error.m_reason = reason;
    error.m_what = error.errorDescription().toUtf8();
    return error;
}

QString RenamerError::errorDescription() const
{
    switch (m_case) {
    case Case::fileNotProcessable:
        return u"File not processable: "_s + m_reason;
    }
    return {};
}

} // namespace kivora
