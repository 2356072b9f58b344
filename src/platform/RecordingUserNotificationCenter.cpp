#include "platform/RecordingUserNotificationCenter.h"

namespace kivora::platform {

QCoro::Task<UserNotificationCenter::AuthorizationStatus>
RecordingUserNotificationCenter::authorizationStatus()
{
    const QMutexLocker lock(&m_mutex);
    co_return m_status;
}

QCoro::Task<UserNotificationCenter::AuthorizationResult>
RecordingUserNotificationCenter::requestAuthorization()
{
    const QMutexLocker lock(&m_mutex);
    ++m_authorizationRequests;
    if (!m_authorizationAnswer.error)
        m_status = m_authorizationAnswer.granted ? AuthorizationStatus::authorized
                                                 : AuthorizationStatus::denied;
    co_return m_authorizationAnswer;
}

QCoro::Task<UserNotificationCenter::AddResult> RecordingUserNotificationCenter::add(Request request)
{
    const QMutexLocker lock(&m_mutex);
    if (m_addAnswer.succeeded())
        m_requests.append(std::move(request));
    co_return m_addAnswer;
}

void RecordingUserNotificationCenter::setAuthorizationStatus(AuthorizationStatus status)
{
    const QMutexLocker lock(&m_mutex);
    m_status = status;
}

void RecordingUserNotificationCenter::setAuthorizationAnswer(const AuthorizationResult &answer)
{
    const QMutexLocker lock(&m_mutex);
    m_authorizationAnswer = answer;
}

void RecordingUserNotificationCenter::setAddAnswer(const AddResult &answer)
{
    const QMutexLocker lock(&m_mutex);
    m_addAnswer = answer;
}

QList<UserNotificationCenter::Request> RecordingUserNotificationCenter::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

int RecordingUserNotificationCenter::authorizationRequests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_authorizationRequests;
}

} // namespace kivora::platform
