#pragma once

#include "core/Json.h"

#include <QByteArray>

// The two ways TMDB records are read. Answers relayed by the backend's TMDB proxy carry TMDB's
// snake_case keys and are read with key conversion; the detail cache writes records under their
// camelCase member names and reads its files back without conversion. A key already in camelCase
// passes the conversion unchanged, so a network answer in either spelling is read alike.
namespace kivora::TMDB {

inline json::DecodeOptions networkDecoding()
{
    return {.keys = json::KeyDecoding::convertFromSnakeCase};
}

inline json::DecodeOptions cacheDecoding()
{
    return {};
}

// Throws json::DecodingError.
template<class T>
T decodeAnswer(const QByteArray &body)
{
    return json::decode<T>(body, networkDecoding());
}

// Throws json::DecodingError.
template<class T>
T decodeCached(const QByteArray &data)
{
    return json::decode<T>(data, cacheDecoding());
}

template<class T>
QByteArray encodeForCache(const T &record)
{
    return json::encode(record);
}

} // namespace kivora::TMDB
