/*
 * Turns the fields of settings objects into Value nodes, then either overwrites the fields from
 * stored text or hangs the nodes in an editor tree. Load collects the values of each live settings
 * object with FindValues and writes what the reader finds straight into that object; FindSettings
 * builds the tree instead. Both use FieldWalker, which the visited objects call back through
 * Scalar and Record.
 */
#ifndef NDEBUG

#include "core/config/DebugConfig.h"

#include "core/config/DebugConfigReader.h"
#include "core/config/DebugConfigReader_Android.h"
#include "core/config/DebugConfigWriter.h"
#include "core/config/ProjectConfig.h"
#include "engine/core/Console.h"

#include <functional>

namespace Quendle::Core::Settings {
namespace {

// Walks the fields below one root, keeping the chain of record fields that leads to the
// object being visited. Without a node, scalars go to `onValue`; with one, they are
// appended to the current node and each record opens a child node.
class FieldWalker final : public DebugConfigFieldVisitor {
public:
    using ValueSink = std::function<void(std::unique_ptr<DebugConfig::Value>)>;

    // A null node selects flat mode, where onValue must be callable; with a node it is not used
    // and may be empty.
    FieldWalker(std::string owner, ValueSink onValue, DebugConfig::Group* node)
        : m_owner(std::move(owner)), m_onValue(std::move(onValue)), m_node(node)
    {
    }

    void Walk(DebugConfigurable& object)
    {
        // Records nest, so the outer object is put back afterwards; a scalar listed after a record
        // would otherwise carry the inner object as its CurrentValue.
        DebugConfigurable* previous = m_current;
        m_current = &object;
        object.VisitDebugFields(*this);
        m_current = previous;
    }

    void Scalar(DebugConfigField field) override
    {
        auto value = std::make_unique<DebugConfig::Value>(std::move(field), m_owner, m_parents, *m_current);
        if (m_node != nullptr)
            m_node->Settings.push_back(std::move(value));
        else
            m_onValue(std::move(value));
    }

    void Record(std::string_view name, DebugConfigurable* record) override
    {
        if (record == nullptr)
            return;
        DebugConfig::Group* parentNode = m_node;
        if (m_node != nullptr) {
            // Screens and groups alternate with depth.
            m_node = dynamic_cast<DebugConfig::Screen*>(m_node) != nullptr
                ? &m_node->GetCreateGroup<DebugConfig::Group>(name)
                : &m_node->GetCreateGroup<DebugConfig::Screen>(name);
        }
        // The name is on the chain only while its record is walked; each Value copies the chain as
        // it stands.
        m_parents.emplace_back(name);
        Walk(*record);
        m_parents.pop_back();
        m_node = parentNode;
    }

private:
    std::string m_owner;
    ValueSink m_onValue;
    DebugConfig::Group* m_node;
    DebugConfigurable* m_current = nullptr;
    std::vector<std::string> m_parents;
};

} // namespace

void DebugConfig::Setting::Save(IDebugConfigWriter&) {}
// The overrides look alike, but the static type of *this selects the writer's overload; without
// its own, a Screen would be saved as a Group.
void DebugConfig::Value::Save(IDebugConfigWriter& writer) { writer.Save(*this); }
void DebugConfig::Group::Save(IDebugConfigWriter& writer) { writer.Save(*this); }
void DebugConfig::Screen::Save(IDebugConfigWriter& writer) { writer.Save(*this); }

// The base takes the name before the field is moved away, and AlternateValues reads the member it
// was moved to. Keep Variable declared ahead of AlternateValues, since members are initialized in
// declaration order.
DebugConfig::Value::Value(DebugConfigField variable, std::string owner, std::vector<std::string> parents,
                          DebugConfigurable& currentValue)
    : Setting(variable.Name()),
      Owner(std::move(owner)),
      Variable(std::move(variable)),
      Parents(std::move(parents)),
      CurrentValue(&currentValue),
      AlternateValues(Variable.Markers())
{
}

// Owner "Game.Ads", parents "banner" and "timing" and name "delay" give
// "Game.Ads/banner.timing.delay"; without parents it is "Game.Ads/delay".
std::string DebugConfig::Value::Key() const
{
    std::string key = Owner + "/";
    for (const std::string& parent : Parents) {
        key += parent;
        key += '.';
    }
    key += Name;
    return key;
}

// "Game.Ads+Banner" gives "Banner"; a name with neither separator comes back whole. The result
// views the argument's characters, so it must not outlive them.
std::string_view DebugConfig::ShortTypeName(std::string_view fullTypeName)
{
    const std::size_t last = fullTypeName.find_last_of(".+");
    return last == std::string_view::npos ? fullTypeName : fullTypeName.substr(last + 1);
}

void DebugConfig::FindValues(DebugConfigurable& root, std::vector<std::unique_ptr<Value>>& values)
{
    FieldWalker walker(std::string(root.DebugFullTypeName()),
                       [&values](std::unique_ptr<Value> value) { values.push_back(std::move(value)); }, nullptr);
    walker.Walk(root);
}

void DebugConfig::FindSettings(DebugConfigurable& root, Group& group)
{
    Group* node = nullptr;
    // With metadata the values sit under a group and then a screen; without it, under one group
    // named after the type. Group nodes of the same name are reused, so several roots can share
    // one.
    if (const ConfigMetaData* meta = root.DebugMetaData())
        node = &group.GetCreateGroup<Group>(meta->Group).GetCreateGroup<Screen>(meta->Name);
    else
        node = &group.GetCreateGroup<Group>(ShortTypeName(root.DebugFullTypeName()));
    FieldWalker walker(std::string(root.DebugFullTypeName()), {}, node);
    walker.Walk(root);
}

std::unique_ptr<IDebugConfigReader> DebugConfig::CreatePlatformReader()
{
    return std::make_unique<DebugConfigReader_Android>();
}

bool DebugConfig::Load(const ProjectConfig& projectConfig) { return Load(projectConfig, CreatePlatformReader()); }

bool DebugConfig::Load(const ProjectConfig& projectConfig, std::unique_ptr<IDebugConfigReader> reader)
{
    Engine::Console::Info("DebugSettings: Loading settings");
    for (const auto& config : projectConfig.Configs) {
        if (!Engine::DataAsset::IsAlive(config.get()))
            continue;
        auto* settings = dynamic_cast<DebugConfigurable*>(config.get());
        if (settings == nullptr)
            continue;
        std::vector<std::unique_ptr<Value>> values;
        FindValues(*settings, values);
        for (const auto& value : values) {
            // An empty optional means no entry; a stored empty text still goes to SetFromText.
            const std::optional<std::string> stored = reader->Load(*value);
            if (!stored)
                continue;
            if (!value->Variable.SetFromText(*stored)) {
                Engine::Console::Error("DebugSettings: the stored value for '" + value->Key() + "' is no "
                                       + std::string(DebugConfigField::KindName(value->Variable.Kind()))
                                       + "; the remaining overrides are skipped");
                // Leaves both loops, so later settings objects are not visited either.
                return false;
            }
        }
    }
    return true;
}

} // namespace Quendle::Core::Settings

#endif
