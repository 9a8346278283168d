#pragma once
// Shared text builders and composite formatting.
//
// StringUtils keeps a process-wide first-in first-out queue of text builders (std::string
// used as a growable buffer). Pop hands one out, Push gives it back cleared with its
// capacity kept. The queue may be used from any thread; a builder belongs to exactly one
// borrower between Pop and Push. SharedStringBuilderScope borrows on first use of Builder()
// and gives back when it is disposed or destroyed.

#include <memory>
#include <string>

namespace Quendle::Core {

class StringUtils {
public:
    // The oldest queued builder, or a new empty one when the queue is empty.
    static std::unique_ptr<std::string> Pop();
    // Clears the builder (capacity stays) and queues it; an empty pointer is ignored.
    static void Push(std::unique_ptr<std::string> builder);
};

class SharedStringBuilderScope {
public:
    SharedStringBuilderScope() = default;
    ~SharedStringBuilderScope() { Dispose(); }
    SharedStringBuilderScope(const SharedStringBuilderScope&) = delete;
    SharedStringBuilderScope& operator=(const SharedStringBuilderScope&) = delete;

    // The scope's builder, borrowed from the shared queue on first access.
    std::string& Builder();
    // The builder's current text (borrowing a builder first if the scope has none).
    std::string ToString();
    // Gives the builder back (nothing when none was borrowed) and forgets it.
    void Dispose();

private:
    std::unique_ptr<std::string> m_builder;
};

} // namespace Quendle::Core
