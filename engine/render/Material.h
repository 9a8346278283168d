#pragma once
// Shaders and materials as render resources: a shader is known by name; a material uses
// one shader and can be destroyed, after which it reads as destroyed wherever it is still
// held. The drawing itself is fixed-function (Renderer.h); these carry identity and
// lifetime for code that pools them. Main thread only.

#include <memory>
#include <string>

namespace Engine {

class Shader {
public:
    explicit Shader(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const noexcept { return m_name; }

private:
    std::string m_name;
};

class Material {
public:
    explicit Material(std::shared_ptr<const Shader> shader) : m_shader(std::move(shader)) {}

    const std::shared_ptr<const Shader>& shader() const noexcept { return m_shader; }
    void Destroy() noexcept { m_destroyed = true; }
    bool IsDestroyed() const noexcept { return m_destroyed; }

private:
    std::shared_ptr<const Shader> m_shader;
    bool m_destroyed = false;
};

} // namespace Engine
