#pragma once

#include <QSet>
#include <QString>

namespace kivora {

// The lower-case extensions (without the dot) of the files the renamer treats as videos. Built on
// first use and never changed; callers lower-case an extension before testing membership.
const QSet<QString> &renamerVideoExtensions();
// The same with "mov", for folder scans that look for any video a user may have dropped.
const QSet<QString> &renamerExtendedVideoExtensions();

} // namespace kivora
