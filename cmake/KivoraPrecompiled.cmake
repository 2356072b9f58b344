# Shared precompiled headers. Qt, QCoro and the JSON helper are parsed by nearly every translation
# unit; compiling them once per build and reusing the result is most of what keeps a cold build
# short. One header serves the libraries and the tests: targets reuse it with REUSE_FROM, which
# needs the same compiler flags, and every target gets kivora_target_defaults and the global
# sanitizer flags. QtTest stays out of it: Qt defines the test's own folders as macros that
# QtTest reads, and those differ from test to test.
#
# Targets that link QtGui (the shell and the views) go without: Qt headers compile differently
# with QtGui present.

set(KIVORA_PCH_DIR "${CMAKE_BINARY_DIR}/pch")
file(WRITE "${KIVORA_PCH_DIR}/empty.cpp" "// Only carries the shared precompiled header.\n")

set(KIVORA_PCH_HEADERS
    <QByteArray>
    <QDateTime>
    <QDir>
    <QFile>
    <QHash>
    <QJsonArray>
    <QJsonDocument>
    <QJsonObject>
    <QList>
    <QObject>
    <QPointer>
    <QRegularExpression>
    <QSet>
    <QString>
    <QStringList>
    <QTimer>
    <QUrl>
    <QUuid>
    <QNetworkReply>
    <qcoro/qcorotask.h>
    <qcoro/qcoronetworkreply.h>
    <chrono>
    <functional>
    <memory>
    <optional>
    <variant>
    "${PROJECT_SOURCE_DIR}/src/core/Json.h"
)

function(kivora_add_pch_carrier target)
    cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
    add_library(${target} STATIC "${KIVORA_PCH_DIR}/empty.cpp")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network)
    kivora_target_defaults(${target})
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
endfunction()

kivora_add_pch_carrier(kivora_pch HEADERS ${KIVORA_PCH_HEADERS})

function(kivora_use_pch target)
    target_precompile_headers(${target} REUSE_FROM kivora_pch)
endfunction()
