#include "core/pools/StringUtils.h"

#include <deque>
#include <mutex>

namespace Quendle::Core {
namespace {

struct BuilderQueue {
    std::mutex mutex;
    std::deque<std::unique_ptr<std::string>> builders;

    BuilderQueue() { builders.push_back(std::make_unique<std::string>()); }
};

BuilderQueue& SharedStringBuilders()
{
    static BuilderQueue queue;
    return queue;
}

} // namespace

std::unique_ptr<std::string> StringUtils::Pop()
{
    BuilderQueue& queue = SharedStringBuilders();
    {
        std::lock_guard lock(queue.mutex);
        if (!queue.builders.empty()) {
            std::unique_ptr<std::string> builder = std::move(queue.builders.front());
            queue.builders.pop_front();
            return builder;
        }
    }
    return std::make_unique<std::string>();
}

void StringUtils::Push(std::unique_ptr<std::string> builder)
{
    if (!builder) {
        return;
    }
    builder->clear();
    BuilderQueue& queue = SharedStringBuilders();
    std::lock_guard lock(queue.mutex);
    queue.builders.push_back(std::move(builder));
}

std::string& SharedStringBuilderScope::Builder()
{
    if (!m_builder) {
        m_builder = StringUtils::Pop();
    }
    return *m_builder;
}

std::string SharedStringBuilderScope::ToString()
{
    return Builder();
}

void SharedStringBuilderScope::Dispose()
{
    if (m_builder) {
        StringUtils::Push(std::move(m_builder));
    }
}

} // namespace Quendle::Core
