#include "backend/BackendError.h"

namespace kivora {

BackendError::BackendError(const QString &userMessage)
    : m_userMessage(userMessage)
    , m_what(userMessage.toUtf8())
{ }

} // namespace kivora
