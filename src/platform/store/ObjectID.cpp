/*
 * Builds, prints and parses object IDs. A permanent ID holds the entity, a primary key and a
 * pointer to an interned copy of the store UUID, so equal UUIDs share one pointer and IDs compare
 * them by address. A temporary ID holds a process-wide counter instead. compareUriPath orders IDs
 * as their paths would sort, without making the strings, and fromUri reads back only the permanent
 * form of one given store.
 */
#include "platform/store/ObjectID.h"

#include "platform/store/ObjectModel.h"

#include <QUuid>

#include <atomic>
#include <charconv>
#include <mutex>
#include <set>
#include <string_view>

namespace pt::store {

namespace {

// The one copy of the UUID, null for an empty one. Stores are few: the copies are never freed, so that no ID
// outlives its own.
const QString* interned(const QString& uuid)
{
    if (uuid.isEmpty())
        return nullptr;
    // Each thread remembers its last answer. A long fetch interns the same UUID once per ID, and a
    // hit skips the mutex.
    thread_local const QString* last = nullptr;
    if (last && *last == uuid)
        return last;
    static std::mutex mutex;
    static auto* uuids = new std::set<QString>;
    std::lock_guard lock(mutex);
    // std::set never moves its elements, so this address stays valid for the life of the process.
    // A later insert of an equal UUID answers the element already there.
    last = &*uuids->insert(uuid).first;
    return last;
}

} // namespace

ObjectID ObjectID::permanent(const EntityDescription* entity, qint64 primaryKey, const QString& storeUuid)
{
    ObjectID id;
    id.entity_ = entity;
    id.primaryKey_ = primaryKey;
    id.storeUuid_ = interned(storeUuid);
    return id;
}

const QString& ObjectID::storeUuid() const
{
    static const QString none;
    return storeUuid_ ? *storeUuid_ : none;
}

ObjectID ObjectID::temporary(const EntityDescription* entity)
{
    ObjectID id;
    id.entity_ = entity;
    // A counter, not a fresh UUID per object: inserting must not cost a random draw each.
    static std::atomic<quint64> counter = 0;
    // Pre-increment makes the first key 1, so no temporary ID carries the 0 that permanent and
    // null IDs hold.
    id.temporaryKey_ = ++counter;
    return id;
}

QString ObjectID::uriPath() const
{
    if (!entity_)
        return {};
    if (isTemporary())
    {
        // One random UUID per process, its last eight bytes replaced by the counter.
        static const QByteArray base = QUuid::createUuid().toRfc4122();
        QByteArray bytes = base;
        // The counter is written big-endian. Counter 1 fills bytes 8 to 14 with zero and byte 15
        // with 1, so the printed UUID ends in -0000-000000000001.
        for (int i = 0; i < 8; ++i)
            bytes[8 + i] = char((temporaryKey_ >> (56 - 8 * i)) & 0xff);
        return QStringLiteral("/%1/t%2").arg(entity_->name(),
                                             QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper());
    }
    return QStringLiteral("/%1/p%2").arg(entity_->name(), QString::number(primaryKey_));
}

int ObjectID::compareUriPath(const ObjectID& other) const
{
    if (!entity_ || !other.entity_)
        return int(entity_ != nullptr) - int(other.entity_ != nullptr);
    // The trailing slash orders names as the paths do. For Item and ItemX, "Item/" sorts before
    // "ItemX/" because '/' precedes 'X', just as "/Item/p1" precedes "/ItemX/p1".
    if (entity_ != other.entity_ && entity_->name() != other.entity_->name())
        return (entity_->name() + u'/').compare(other.entity_->name() + u'/');
    // "p" before "t".
    if (isTemporary() != other.isTemporary())
        return isTemporary() ? 1 : -1;
    // Temporary paths differ only in the counter, written in fixed-width hexadecimal.
    if (isTemporary())
        return temporaryKey_ < other.temporaryKey_ ? -1 : temporaryKey_ > other.temporaryKey_ ? 1 : 0;
    // Keys compare as their decimal digits do: "p10" before "p9".
    char digits[20], otherDigits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, primaryKey_).ptr;
    const auto otherEnd = std::to_chars(otherDigits, otherDigits + sizeof otherDigits, other.primaryKey_).ptr;
    return std::string_view(digits, size_t(end - digits)).compare(std::string_view(otherDigits, size_t(otherEnd - otherDigits)));
}

QString ObjectID::uriString() const
{
    if (!entity_)
        return {};
    return Scheme + QStringLiteral("://") + (isTemporary() ? QString() : storeUuid()) + uriPath();
}

std::optional<ObjectID> ObjectID::fromUri(QStringView uri, const ObjectModel& model, const QString& storeUuid)
{
    const QString prefix = Scheme + QStringLiteral("://");
    if (!uri.startsWith(prefix))
        return std::nullopt;
    const QStringView rest = uri.mid(prefix.size());
    const qsizetype hostEnd = rest.indexOf(u'/');
    // The host must be non-empty and equal the store UUID, ignoring case. A temporary URI, whose
    // host is empty, fails here.
    if (hostEnd <= 0 || rest.left(hostEnd).compare(storeUuid, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QStringView path = rest.mid(hostEnd + 1);
    const qsizetype slash = path.indexOf(u'/');
    if (slash <= 0 || path.indexOf(u'/', slash + 1) >= 0)
        return std::nullopt;
    const EntityDescription* entity = model.entity(path.left(slash).toString());
    const QStringView key = path.mid(slash + 1);
    if (!entity || key.size() < 2 || key.front() != u'p')
        return std::nullopt;
    const QByteArray digits = key.mid(1).toLatin1();
    // Only digits may follow the p. A sign, a space or any other character rejects the URI before
    // from_chars sees it.
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    qint64 primaryKey = 0;
    const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), primaryKey);
    // A key too long for qint64 sets an error. Zero is refused, because a permanent ID with key 0
    // would read as temporary.
    if (ec != std::errc() || end != digits.constData() + digits.size() || primaryKey <= 0)
        return std::nullopt;
    return permanent(entity, primaryKey, storeUuid);
}

} // namespace pt::store
