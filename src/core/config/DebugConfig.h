#pragma once
// Debug configuration overrides (debug builds only): a developer changes settings on a
// test device without a new build by storing values in the device's default shared
// preferences, under "Full.Type.Name/parent.field".
//
// Load walks every settings object listed in ProjectConfig::Configs that shows its fields
// (DebugConfigurable), names each scalar field with its key and overwrites the field with
// the value the reader has stored for it. A field without a stored entry is left as it is,
// bool fields included. A stored text that does not convert to the field's type stops the
// pass there (logged, false); fields written before keep their new values. The reader is
// released when the pass ends, also when it failed.
//
// FindSettings arranges the same fields as a tree of screens, groups and values for an
// on-device editor; each node hands itself to a writer with Save. Values refer into the
// walked objects, so they are valid only while those live. Nothing in the game starts the
// pass or builds the tree. Main thread only; the nodes are owners and not copyable.

#ifndef NDEBUG

#include "core/config/DebugConfigField.h"
#include "core/config/DebugConfigMetaData.h"
#include "core/config/DebugConfigurable.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Core {
class ProjectConfig;
}

namespace Quendle::Core::Settings {

class IDebugConfigReader;
class IDebugConfigWriter;

class DebugConfig {
public:
    DebugConfig() = delete;

    class Setting {
    public:
        explicit Setting(std::string name) : Name(std::move(name)) {}
        virtual ~Setting() = default;
        Setting(const Setting&) = delete;
        Setting& operator=(const Setting&) = delete;

        const std::string& TextName() const { return Name; }
        // Hands this node to the writer's matching operation; a plain setting saves nothing.
        virtual void Save(IDebugConfigWriter& writer);

        std::string Name;
    };

    class Value final : public Setting {
    public:
        Value(DebugConfigField variable, std::string owner, std::vector<std::string> parents,
              DebugConfigurable& currentValue);

        // Owner, '/', then the parent fields and the field's own name joined by '.'.
        std::string Key() const;
        void Save(IDebugConfigWriter& writer) override;

        // The full type name of the settings object at the root of the walk.
        std::string Owner;
        DebugConfigField Variable;
        std::vector<std::string> Parents;
        DebugConfigurable* CurrentValue;
        std::vector<ConfigValueMetaData> AlternateValues;
    };

    class Group : public Setting {
    public:
        using Setting::Setting;

        // The first child group (of any kind) with that name, or a new T appended.
        template <typename T>
        Group& GetCreateGroup(std::string_view name)
        {
            for (const auto& child : Settings) {
                if (auto* group = dynamic_cast<Group*>(child.get()); group != nullptr && group->Name == name)
                    return *group;
            }
            auto created = std::make_unique<T>(std::string(name));
            Group& result = *created;
            Settings.push_back(std::move(created));
            return result;
        }

        void Save(IDebugConfigWriter& writer) override;

        std::vector<std::unique_ptr<Setting>> Settings;
    };

    class Screen final : public Group {
    public:
        using Group::Group;
        void Save(IDebugConfigWriter& writer) override;
    };

    // The override pass over the device's default shared preferences.
    static bool Load(const ProjectConfig& projectConfig);
    // The same pass with the given reader, which it takes over and releases at the end.
    static bool Load(const ProjectConfig& projectConfig, std::unique_ptr<IDebugConfigReader> reader);

    static std::unique_ptr<IDebugConfigReader> CreatePlatformReader();

    // Appends a Value for every scalar field reachable from root.
    static void FindValues(DebugConfigurable& root, std::vector<std::unique_ptr<Value>>& values);
    // Adds root's settings under group as a tree.
    static void FindSettings(DebugConfigurable& root, Group& group);

    // The type name without its namespaces or declaring types.
    static std::string_view ShortTypeName(std::string_view fullTypeName);
};

} // namespace Quendle::Core::Settings

#endif
