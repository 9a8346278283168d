#pragma once
// A source of details for the customer-support link, and the argument map it fills.
//
// SupportArgs is a map from key to text whose keys enumerate in the order in which they
// were first added since the last Clear; setting a key again replaces its value in place.
// Providers add or overwrite entries; they keep no reference to the map. Links owns the
// providers it is given (shared, so a registrant may keep its own reference). Main thread
// only.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quendle::Core {

class SupportArgs {
public:
    using Entry = std::pair<std::string, std::string>;

    void Set(std::string_view key, std::string value)
    {
        for (Entry& entry : m_entries) {
            if (entry.first == key) {
                entry.second = std::move(value);
                return;
            }
        }
        m_entries.emplace_back(std::string(key), std::move(value));
    }

    // The value under `key`, or null.
    const std::string* Find(std::string_view key) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }

    void Clear() { m_entries.clear(); }
    std::size_t Count() const { return m_entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
};

class ISupportInfoProvider {
public:
    virtual ~ISupportInfoProvider() = default;
    virtual void AppendSupportArgs(SupportArgs& argsDictionary) = 0;
};

} // namespace Quendle::Core
