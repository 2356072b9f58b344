#pragma once

#include "platform/UserNotificationCenter.h"

#include <QList>
#include <QMutex>

namespace kivora::platform {

// A notification centre for tests: records what was added and answers as it is told. Authorized
// from the start. Thread-safe.
class RecordingUserNotificationCenter final : public UserNotificationCenter
{
public:
    QCoro::Task<AuthorizationStatus> authorizationStatus() override;
    // Answers with the configured result; the status becomes Authorized or Denied accordingly.
    QCoro::Task<AuthorizationResult> requestAuthorization() override;
    // Records the request (unless the configured answer is an error) and answers with that answer.
    QCoro::Task<AddResult> add(Request request) override;

    void setAuthorizationStatus(AuthorizationStatus status);
    void setAuthorizationAnswer(const AuthorizationResult &answer);
    void setAddAnswer(const AddResult &answer);

    [[nodiscard]] QList<Request> requests() const;
    [[nodiscard]] int authorizationRequests() const;

private:
    mutable QMutex m_mutex;
    AuthorizationStatus m_status = AuthorizationStatus::authorized;
    AuthorizationResult m_authorizationAnswer {true, std::nullopt};
    AddResult m_addAnswer;
    QList<Request> m_requests;
    int m_authorizationRequests = 0;
};

} // namespace kivora::platform
