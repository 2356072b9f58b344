#pragma once

// Field tables for records whose JSON form is one object with one key per member: the table is
// written once and serves both reading and writing, so the two directions cannot drift apart.
//
//     // Episode.h, next to the struct:
//     KIVORA_DECLARE_JSON_CODING(Episode);
//
//     // Episode.cpp, in the record's namespace:
//     constexpr auto kEpisodeFields = std::tuple{
//         json::field(u"id", &Episode::id),        // qint64: required
//         json::field(u"title", &Episode::title),  // std::optional<QString>: may be absent or null
//     };
//     KIVORA_DEFINE_JSON_CODING(Episode, kEpisodeFields)
//
// A key may differ from the member's name (field(u"oldName", &Record::newName)). Records with rules
// of their own (defaults, values that mean "absent") use KIVORA_DEFINE_JSON_DECODING_THEN, or call
// readFields and fieldsBuilder themselves and add the rest.
//
// A member of type std::optional<T> is read with getIfPresent (absent or null gives nullopt, a
// wrong type still fails) and left out when empty; any other member is required. Members are read
// and written in table order, and reading stops at the first failure.

#include "core/Json.h"

#include <string_view>
#include <tuple>

namespace kivora::json {

template<class Record, class Member>
struct Field
{
    std::u16string_view key;
    Member Record::*member;
};

template<class Record, class Member>
constexpr Field<Record, Member> field(std::u16string_view key, Member Record::*member)
{
    return {key, member};
}

template<class Record, class... Members>
void readFields(const Value &value, Record &out,
                const std::tuple<Field<Record, Members>...> &fields)
{
    std::apply(
        [&](const auto &...field) {
            const auto readOne = [&](const auto &f) {
                auto &target = out.*(f.member);
                using Member = std::remove_reference_t<decltype(target)>;
                const QStringView key(f.key.data(), qsizetype(f.key.size()));
                if constexpr (detail::isOptional<Member>)
                    target = value.getIfPresent<typename Member::value_type>(key);
                else
                    target = value.get<Member>(key);
            };
            (readOne(field), ...);
        },
        fields);
}

template<class Record, class... Members>
ObjectBuilder fieldsBuilder(const Record &record, const EncodeOptions &options,
                            const std::tuple<Field<Record, Members>...> &fields)
{
    ObjectBuilder builder(options);
    std::apply(
        [&](const auto &...field) {
            (builder.add(QStringView(field.key.data(), qsizetype(field.key.size())),
                         record.*(field.member)),
             ...);
        },
        fields);
    return builder;
}

template<class Record, class... Members>
QJsonValue writeFields(const Record &record, const EncodeOptions &options,
                       const std::tuple<Field<Record, Members>...> &fields)
{
    return fieldsBuilder(record, options, fields).object();
}

} // namespace kivora::json

// fromJson/toJson of a record, declared in the record's namespace so that the coding helper finds
// them by argument-dependent lookup.
#define KIVORA_DECLARE_JSON_CODING(Type)                                                           \
    void fromJson(const ::kivora::json::Value &value, Type &out);                                  \
    QJsonValue toJson(const Type &record, const ::kivora::json::EncodeOptions &options)

#define KIVORA_DECLARE_JSON_DECODING(Type)                                                         \
    void fromJson(const ::kivora::json::Value &value, Type &out)

#define KIVORA_DEFINE_JSON_DECODING(Type, fields)                                                  \
    void fromJson(const ::kivora::json::Value &value, Type &out)                                   \
    {                                                                                              \
        ::kivora::json::readFields(value, out, fields);                                            \
    }

// Reads the table, then calls afterRead(value, out) for the record's own rules.
#define KIVORA_DEFINE_JSON_DECODING_THEN(Type, fields, afterRead)                                  \
    void fromJson(const ::kivora::json::Value &value, Type &out)                                   \
    {                                                                                              \
        ::kivora::json::readFields(value, out, fields);                                            \
        afterRead(value, out);                                                                     \
    }

#define KIVORA_DEFINE_JSON_ENCODING(Type, fields)                                                  \
    QJsonValue toJson(const Type &record, const ::kivora::json::EncodeOptions &options)            \
    {                                                                                              \
        return ::kivora::json::writeFields(record, options, fields);                               \
    }

#define KIVORA_DEFINE_JSON_CODING(Type, fields)                                                    \
    KIVORA_DEFINE_JSON_DECODING(Type, fields)                                                      \
    KIVORA_DEFINE_JSON_ENCODING(Type, fields)
