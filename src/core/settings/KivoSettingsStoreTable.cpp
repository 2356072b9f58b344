// How each setting is read and written: the settings read through user defaults on every access,
// and the table of the settings held in memory, which drives their loading at start, their
// saving on assignment, their change signals and their reading again after another writer.

#include "core/AppLogger.h"
#include "core/settings/KivoSettingsStore.h"
#include "core/settings/LenientJson.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SkipKeywords.h"
#include "core/settings/UnreadableSettings.h"
#include "platform/UserDefaults.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <type_traits>

using namespace Qt::Literals::StringLiterals;

namespace kivora {

namespace {

// The value under `key` when user defaults hold one of type T, else nothing. Integers are stored
// 64 bits wide; one that does not fit an int is not read as one. A double also reads a stored
// integer. An enumeration is stored as its raw text; a text that names no case (written by a
// newer version) is not read.
template<class T>
std::optional<T> typedValue(const platform::UserDefaults &defaults, const QString &key)
{
    if constexpr (std::is_same_v<T, bool>) {
        return defaults.boolValue(key);
    } else if constexpr (std::is_same_v<T, int>) {
        const auto value = defaults.integerValue(key);
        if (!value || *value < std::numeric_limits<int>::min()
            || *value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(*value);
    } else if constexpr (std::is_same_v<T, double>) {
        if (const auto value = defaults.doubleValue(key))
            return *value;
        if (const auto value = defaults.integerValue(key))
            return static_cast<double>(*value);
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, QString>) {
        return defaults.stringValue(key);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return defaults.stringListValue(key);
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return defaults.dateValue(key);
    } else {
        static_assert(json::StringRawValueEnum<T>);
        if (const auto text = defaults.stringValue(key))
            return json::fromRawValue<T>(*text);
        return std::nullopt;
    }
}

// What user defaults keep for `value`; an invalid variant removes the key.
template<class T>
QVariant storedForm(const T &value)
{
    if constexpr (std::is_same_v<T, int>)
        return QVariant(static_cast<qint64>(value));
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value.isValid() ? QVariant(value) : QVariant();
    else if constexpr (std::is_enum_v<T>)
        return QVariant(json::rawValue(value));
    else
        return QVariant::fromValue(value);
}

// --- the forms a held setting is stored in

// What user defaults hold under a key, as far as one stored form can read it.
template<class T>
struct Stored
{
    enum State { missing, unreadable, read } state = missing;
    T value {};
    // The elements of a readable list or dictionary that this version cannot read.
    qsizetype unreadableElements = 0;
};

// A stored form: how a value is read from user defaults, and what is written for it given what
// the key holds now (nothing leaves the key as it is).
template<class T>
struct Storage
{
    Stored<T> (*read)(const platform::UserDefaults &defaults, const QString &key);
    std::optional<QVariant> (*write)(const platform::UserDefaults &defaults, const QString &key,
                                     const T &value);
};

template<class T, class Lenient>
Stored<T> readLeniently(const platform::UserDefaults &defaults, const QString &key,
                        std::optional<Lenient> (*read)(const QByteArray &))
{
    if (!defaults.contains(key))
        return {};
    const auto data = defaults.dataValue(key);
    auto lenient = data ? read(*data) : std::nullopt;
    if (!lenient)
        return {Stored<T>::unreadable};
    return {Stored<T>::read, std::move(lenient->readable), lenient->unreadable.size()};
}

std::optional<QVariant> dataVariant(const std::optional<QByteArray> &data)
{
    return data ? std::optional(QVariant(*data)) : std::nullopt;
}

// A JSON array read element by element; saving puts the stored elements this version cannot
// read back after the current ones.
template<class E>
Stored<QList<E>> readLenientArray(const platform::UserDefaults &defaults, const QString &key)
{
    return readLeniently<QList<E>>(defaults, key, &readListLeniently<E>);
}

template<class E>
std::optional<QVariant> writeLenientArray(const platform::UserDefaults &defaults,
                                          const QString &key, const QList<E> &value)
{
    return dataVariant(mergedRuleData(value, defaults.dataValue(key)));
}

template<class E>
constexpr Storage<QList<E>> lenientJsonArray {&readLenientArray<E>, &writeLenientArray<E>};

// A JSON object read member by member; saving keeps each stored member this version cannot read
// whose key is not a current one.
template<class E>
Stored<QMap<QString, E>> readLenientObject(const platform::UserDefaults &defaults,
                                           const QString &key)
{
    return readLeniently<QMap<QString, E>>(defaults, key, &readMapLeniently<E>);
}

template<class E>
std::optional<QVariant> writeLenientObject(const platform::UserDefaults &defaults,
                                           const QString &key, const QMap<QString, E> &value)
{
    return dataVariant(mergedMapData(value, defaults.dataValue(key)));
}

template<class E>
constexpr Storage<QMap<QString, E>> lenientJsonObject {&readLenientObject<E>,
                                                       &writeLenientObject<E>};

// One JSON document read as a whole; a value that cannot be encoded is not written.
template<class T>
Stored<T> readJsonValue(const platform::UserDefaults &defaults, const QString &key)
{
    if (!defaults.contains(key))
        return {};
    if (const auto data = defaults.dataValue(key)) {
        try {
            return {Stored<T>::read, json::decode<T>(*data)};
        } catch (const json::DecodingError &) { }
    }
    return {Stored<T>::unreadable};
}

template<class T>
std::optional<QVariant> writeJsonValue(const platform::UserDefaults &, const QString &,
                                       const T &value)
{
    try {
        return QVariant(json::encode(value));
    } catch (const json::EncodingError &) {
        return std::nullopt;
    }
}

template<class T>
constexpr Storage<T> jsonValue {&readJsonValue<T>, &writeJsonValue<T>};

// A value user defaults keep with its own type: a bool, an integer, a list of texts.
template<class T>
Stored<T> readPlainValue(const platform::UserDefaults &defaults, const QString &key)
{
    if (!defaults.contains(key))
        return {};
    if (auto value = typedValue<T>(defaults, key))
        return {Stored<T>::read, std::move(*value)};
    return {Stored<T>::unreadable};
}

template<class T>
std::optional<QVariant> writePlainValue(const platform::UserDefaults &, const QString &,
                                        const T &value)
{
    return storedForm(value);
}

template<class T>
constexpr Storage<T> plainValue {&readPlainValue<T>, &writePlainValue<T>};

// --- what a held setting's row says

// What a load does when the key holds nothing it can take.
enum class Otherwise {
    // The fallback is held. An absent key is written with it at start; a stored value that
    // cannot be read stays stored as it is (a saver would write the fallback over it) and is
    // logged once.
    fallBack,
    // The same, except that an absent key stays absent until the value is assigned.
    fallBackLeavingAbsent,
    // Only a stored value of the expected type is taken: anything else, an absent key too,
    // leaves the held value (the fallback at start) and is neither written nor logged. A number
    // of days read out of a text could otherwise come out as 0 and make the clean-up delete every
    // old file.
    keepHeld,
};

// When a held setting is read again after start.
enum class Reload {
    // When another writer (the settings sync) changes its key, so the next local save does not
    // write the old value back.
    whenAnotherWriterChangesIt,
    // After the change notification, and only when the stored value differs from the held one.
    afterChangeNotification,
    never,
};

} // namespace

// A row of the table of held settings.
template<class T>
struct KivoSettingsStore::Rule
{
    QString key;
    T KivoSettingsStore::*field;
    // Emitted when the held value changes; none for a value without a property.
    void (KivoSettingsStore::*changed)() = nullptr;
    Storage<T> storage;
    // The value of a first launch, and of a stored value that is not taken.
    T fallback {};
    Otherwise otherwise = Otherwise::fallBack;
    // What a value read from storage becomes before it is held.
    T (*settle)(T) = nullptr;
    // What the warning about unreadable elements calls them.
    QStringView elements = u"entry(ies)";
    // Whether saving also records the change and posts the change notification.
    bool announced = false;
    Reload reload = Reload::whenAnotherWriterChangesIt;
    // A load rule of its own, in place of the one the columns above describe.
    void (KivoSettingsStore::*load)(LoadMode) = nullptr;
};

namespace {

// --- load rules of single settings

bool containsIgnoringCase(const QStringList &list, const QString &word)
{
    const QString lowered = word.toLower();
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const QString &element) { return element.toLower() == lowered; });
}

QStringList withRequiredSkipKeywords(QStringList keywords)
{
    for (const QString &required : requiredSkipKeywords()) {
        if (!containsIgnoringCase(keywords, required))
            keywords.append(required);
    }
    return keywords;
}

// Only the set counts: a stored list that repeats a feature is kept as it is.
QList<MovieSortFeature> everySortFeatureOrDefault(QList<MovieSortFeature> priority)
{
    for (const MovieSortFeature feature : defaultMovieSortPriority()) {
        if (!priority.contains(feature))
            return defaultMovieSortPriority();
    }
    return priority;
}

} // namespace

// --- settings read through user defaults

#define KIVORA_DEFINE_DEFAULTS_SETTING(Type, name, setter, key, defaultValue)                      \
    Type KivoSettingsStore::name() const                                                           \
    {                                                                                              \
        return typedValue<Type>(m_defaults, QStringLiteral(key)).value_or(defaultValue);           \
    }                                                                                              \
    void KivoSettingsStore::setter(const Type &value)                                              \
    {                                                                                              \
        writeDefault(QStringLiteral(key), storedForm(value));                                      \
    }
KIVORA_DEFAULTS_SETTINGS(KIVORA_DEFINE_DEFAULTS_SETTING)
#undef KIVORA_DEFINE_DEFAULTS_SETTING

bool KivoSettingsStore::iCloudSyncEnabled() const
{
    return typedValue<bool>(m_defaults, SettingsKeys::iCloudSyncEnabled).value_or(true);
}

void KivoSettingsStore::setICloudSyncEnabled(bool enabled)
{
    writeDefault(SettingsKeys::iCloudSyncEnabled, enabled);
    if (!m_hooks.settingsSync)
        return;
    if (iCloudSyncEnabled()) {
        m_hooks.settingsSync->start();
        m_hooks.settingsSync->pushAll();
    } else {
        m_hooks.settingsSync->stop();
    }
}

// --- settings held in memory

// A row of the table with its setting's type left out, so rows of every type share one table.
struct KivoSettingsStore::HeldSetting
{
    template<class T>
    HeldSetting(const Rule<T> &rule)
        : key(rule.key)
        , reload(rule.reload)
        , reset([rule](KivoSettingsStore &store) { store.*rule.field = rule.fallback; })
        , load([rule](KivoSettingsStore &store, LoadMode mode) { loadByRule(store, rule, mode); })
        , save([rule](KivoSettingsStore &store) { saveByRule(store, rule); })
        , holds([rule](const KivoSettingsStore &store, const void *field) {
            return &(store.*rule.field) == field;
        })
    { }

    // The row of the held setting `field` of `store`, or none.
    static const HeldSetting *holding(const KivoSettingsStore &store, const void *field);
    template<class T>
    static void loadByRule(KivoSettingsStore &store, const Rule<T> &rule, LoadMode mode);
    template<class T>
    static void saveByRule(KivoSettingsStore &store, const Rule<T> &rule);

    QString key;
    Reload reload;
    std::function<void(KivoSettingsStore &)> reset;
    std::function<void(KivoSettingsStore &, LoadMode)> load;
    std::function<void(KivoSettingsStore &)> save;
    std::function<bool(const KivoSettingsStore &, const void *field)> holds;
};

// In the order they are loaded at start.
const std::vector<KivoSettingsStore::HeldSetting> &KivoSettingsStore::heldSettings()
{
    using S = KivoSettingsStore;
    static const std::vector<HeldSetting> table {
        Rule {
            .key = SettingsKeys::customFilenameTokens,
            .field = &S::m_customFilenameTokens,
            .changed = &S::customFilenameTokensChanged,
            .storage = lenientJsonArray<CustomFilenameToken>,
            .announced = true,
        },
        Rule {
            .key = SettingsKeys::genreSortRules,
            .field = &S::m_genreSortRules,
            .changed = &S::genreSortRulesChanged,
            .storage = lenientJsonArray<GenreSortRule>,
            .announced = true,
        },
        // Holds the built-in preset when no rule can be read, and adds the preset keywords of
        // later versions to the stored rules.
        Rule {
            .key = SettingsKeys::movieCategoryRules,
            .field = &S::m_movieCategoryRules,
            .changed = &S::movieCategoryRulesChanged,
            .storage = lenientJsonArray<MovieCategoryRule>,
            .announced = true,
            .load = &S::loadMovieCategoryRules,
        },
        Rule {
            .key = SettingsKeys::movieRatingRules,
            .field = &S::m_movieRatingRules,
            .changed = &S::movieRatingRulesChanged,
            .storage = lenientJsonArray<MovieRatingRule>,
            .otherwise = Otherwise::fallBackLeavingAbsent,
            .elements = u"rule(s)",
            .announced = true,
        },
        Rule {
            .key = SettingsKeys::movieSortPriority,
            .field = &S::m_movieSortPriority,
            .changed = &S::movieSortPriorityChanged,
            .storage = lenientJsonArray<MovieSortFeature>,
            .fallback = defaultMovieSortPriority(),
            .settle = everySortFeatureOrDefault,
        },
        Rule {
            .key = SettingsKeys::grantedFolderBookmarks,
            .field = &S::m_grantedFolderBookmarks,
            .storage = lenientJsonArray<QByteArray>,
            .reload = Reload::never,
        },
        Rule {
            .key = SettingsKeys::userRematches,
            .field = &S::m_userRematches,
            .changed = &S::userRematchesChanged,
            .storage = lenientJsonObject<UserRematchRecord>,
            .announced = true,
        },
        Rule {
            .key = SettingsKeys::conflictPreferences,
            .field = &S::m_conflictPreferences,
            .changed = &S::conflictPreferencesChanged,
            .storage = jsonValue<ConflictPreferences>,
            .announced = true,
        },
        Rule {
            .key = SettingsKeys::plexDestinationMappings,
            .field = &S::m_plexDestinationMappings,
            .changed = &S::plexDestinationMappingsChanged,
            .storage = lenientJsonArray<PlexDestinationMapping>,
        },
        Rule {
            .key = SettingsKeys::knownLibraryFolders,
            .field = &S::m_knownLibraryFolders,
            .changed = &S::knownLibraryFoldersChanged,
            .storage = plainValue<QStringList>,
        },
        Rule {
            .key = SettingsKeys::cleanupExtensionStates,
            .field = &S::m_cleanupExtensionStates,
            .changed = &S::cleanupExtensionStatesChanged,
            .storage = lenientJsonObject<bool>,
        },
        Rule {
            .key = SettingsKeys::customCleanupExtensions,
            .field = &S::m_customCleanupExtensions,
            .changed = &S::customCleanupExtensionsChanged,
            .storage = lenientJsonArray<QString>,
        },
        Rule {
            .key = SettingsKeys::skipKeywords,
            .field = &S::m_skipKeywords,
            .changed = &S::skipKeywordsChanged,
            .storage = lenientJsonArray<QString>,
            .settle = withRequiredSkipKeywords,
        },
        Rule {
            .key = SettingsKeys::skipKeywordsEnabled,
            .field = &S::m_skipKeywordsEnabled,
            .changed = &S::skipKeywordsEnabledChanged,
            .storage = plainValue<bool>,
            .fallback = true,
            .otherwise = Otherwise::keepHeld,
            .reload = Reload::afterChangeNotification,
        },
        Rule {
            .key = SettingsKeys::minimumMediaDurationMinutes,
            .field = &S::m_minimumMediaDurationMinutes,
            .changed = &S::minimumMediaDurationMinutesChanged,
            .storage = plainValue<int>,
            .fallback = 15,
            .otherwise = Otherwise::keepHeld,
            .reload = Reload::afterChangeNotification,
        },
        Rule {
            .key = SettingsKeys::minimumMediaDurationEnabled,
            .field = &S::m_minimumMediaDurationEnabled,
            .changed = &S::minimumMediaDurationEnabledChanged,
            .storage = plainValue<bool>,
            .fallback = true,
            .otherwise = Otherwise::keepHeld,
            .reload = Reload::afterChangeNotification,
        },
        Rule {
            .key = SettingsKeys::trashShortDurationFiles,
            .field = &S::m_trashShortDurationFiles,
            .changed = &S::trashShortDurationFilesChanged,
            .storage = plainValue<bool>,
            .fallback = false,
            .otherwise = Otherwise::keepHeld,
            .reload = Reload::afterChangeNotification,
        },
        Rule {
            .key = SettingsKeys::deleteOldFilesEnabled,
            .field = &S::m_deleteOldFilesEnabled,
            .changed = &S::deleteOldFilesEnabledChanged,
            .storage = plainValue<bool>,
            .fallback = false,
            .otherwise = Otherwise::keepHeld,
            .reload = Reload::afterChangeNotification,
        },
        Rule {
            .key = SettingsKeys::deleteOldFilesDays,
            .field = &S::m_deleteOldFilesDays,
            .changed = &S::deleteOldFilesDaysChanged,
            .storage = plainValue<int>,
            .fallback = 30,
            .otherwise = Otherwise::keepHeld,
            .reload = Reload::afterChangeNotification,
        },
    };
    return table;
}

template<class T>
void KivoSettingsStore::HeldSetting::loadByRule(KivoSettingsStore &store, const Rule<T> &rule,
                                                LoadMode mode)
{
    if (rule.load) {
        (store.*rule.load)(mode);
        return;
    }
    Stored<T> stored = rule.storage.read(store.m_defaults, rule.key);
    if (stored.state != Stored<T>::read && rule.otherwise == Otherwise::keepHeld)
        return;
    if (stored.state == Stored<T>::unreadable)
        warnUnreadableSetting(store.m_logger, rule.key);
    if (stored.unreadableElements > 0)
        warnUnreadableElements(store.m_logger, rule.key, stored.unreadableElements, rule.elements);

    T value = stored.state == Stored<T>::read ? std::move(stored.value) : rule.fallback;
    if (rule.settle)
        value = rule.settle(std::move(value));
    store.assign(store.*rule.field, value, rule.changed);

    // A stored value that cannot be read is not written over.
    const bool writesBack = stored.state == Stored<T>::read
        || (stored.state == Stored<T>::missing && rule.otherwise == Otherwise::fallBack);
    if (mode == LoadMode::startup && writesBack)
        saveByRule(store, rule);
}

template<class T>
void KivoSettingsStore::HeldSetting::saveByRule(KivoSettingsStore &store, const Rule<T> &rule)
{
    if (const auto stored = rule.storage.write(store.m_defaults, rule.key, store.*rule.field))
        store.writeDefault(rule.key, *stored);
    if (rule.announced)
        store.markSettingsModified();
}

const KivoSettingsStore::HeldSetting *
KivoSettingsStore::HeldSetting::holding(const KivoSettingsStore &store, const void *field)
{
    for (const HeldSetting &setting : heldSettings()) {
        if (setting.holds(store, field))
            return &setting;
    }
    return nullptr;
}

void KivoSettingsStore::loadHeldSettings()
{
    // A held setting without a row would neither load nor save.
#define KIVORA_ASSERT_HELD_SETTING_ROW(Type, name, setter)                                         \
    Q_ASSERT_X(HeldSetting::holding(*this, &m_##name), "KivoSettingsStore", "no row for " #name);
    KIVORA_HELD_SETTINGS(KIVORA_ASSERT_HELD_SETTING_ROW)
#undef KIVORA_ASSERT_HELD_SETTING_ROW

    for (const HeldSetting &setting : heldSettings()) {
        setting.reset(*this);
        setting.load(*this, LoadMode::startup);
    }
}

void KivoSettingsStore::reloadHeldSetting(const QString &key)
{
    for (const HeldSetting &setting : heldSettings()) {
        if (setting.key == key && setting.reload == Reload::whenAnotherWriterChangesIt)
            setting.load(*this, LoadMode::reload);
    }
}

void KivoSettingsStore::reloadSwitchesFromDefaults()
{
    for (const HeldSetting &setting : heldSettings()) {
        if (setting.reload == Reload::afterChangeNotification)
            setting.load(*this, LoadMode::reload);
    }
}

void KivoSettingsStore::saveHeld(const void *field)
{
    if (const HeldSetting *setting = HeldSetting::holding(*this, field))
        setting->save(*this);
}

void KivoSettingsStore::setConflictPreferences(const ConflictPreferences &preferences)
{
    // Callers change a copy of the held preferences, which still carries a strategy this version
    // could not read: a strategy picked now must replace it, or saving would write the old one
    // back over the user's choice. Changing only the other fields keeps it stored.
    ConflictPreferences chosen = preferences;
    if (chosen.defaultStrategy != m_conflictPreferences.defaultStrategy)
        chosen.unreadStrategy.reset();
    setHeld(m_conflictPreferences, chosen, &KivoSettingsStore::conflictPreferencesChanged);
}

void KivoSettingsStore::setGrantedFolderBookmarks(const QList<QByteArray> &bookmarks)
{
    setHeld(m_grantedFolderBookmarks, bookmarks, nullptr);
}

void KivoSettingsStore::loadMovieCategoryRules(LoadMode mode)
{
    const QString &key = SettingsKeys::movieCategoryRules;
    const auto data = m_defaults.dataValue(key);
    const auto read = data ? readListLeniently<MovieCategoryRule>(*data) : std::nullopt;
    const int current = MovieCategoryRule::presetKeywordVersion;

    if (read && !read->readable.isEmpty()) {
        if (!read->unreadable.isEmpty())
            warnUnreadableElements(m_logger, key, read->unreadable.size(), u"rule(s)");
        const int stored =
            std::max(0,
                     typedValue<int>(m_defaults, SettingsKeys::movieCategoryPresetKeywordVersion)
                         .value_or(0));
        QList<MovieCategoryRule> rules = read->readable;
        // Rules written before a preset gained keywords get them too, as written, unless the
        // user already has them.
        for (MovieCategoryRule &rule : rules) {
            if (rule.categoryType != MovieCategoryType::christmas)
                continue;
            for (int version = stored + 1; version <= current; ++version) {
                for (const QString &word : MovieCategoryRule::presetKeywordAdditions(version)) {
                    if (!containsIgnoringCase(rule.keywords, word))
                        rule.keywords.append(word);
                }
            }
        }
        assign(m_movieCategoryRules, rules, &KivoSettingsStore::movieCategoryRulesChanged);
        if (mode == LoadMode::startup) {
            if (stored < current)
                writeDefault(SettingsKeys::movieCategoryPresetKeywordVersion,
                             static_cast<qint64>(current));
            saveHeld(&m_movieCategoryRules);
        }
        return;
    }

    // Nothing stored, or no rule this version can read: the built-in preset.
    const bool unreadable = !read && m_defaults.contains(key);
    if (unreadable)
        warnUnreadableSetting(m_logger, key);
    assign(m_movieCategoryRules, {MovieCategoryRule::christmasPreset()},
           &KivoSettingsStore::movieCategoryRulesChanged);
    if (mode == LoadMode::startup && !unreadable) {
        writeDefault(SettingsKeys::movieCategoryPresetKeywordVersion, static_cast<qint64>(current));
        saveHeld(&m_movieCategoryRules);
    }
}

} // namespace kivora
