// FirstQueryMarks: the log numbers whose first query the calling thread is making.
//
// The log manager marks a log's first query before anything allocates, so that a query of the
// same number from inside it (from an allocation hook the first query calls) is told apart and
// answered as a disabled log instead of starting a first query of its own. Each thread has its
// own marks; at most FirstQueryScope::kDepth at once.
#ifndef ZIR_SRC_CORE_LOGGING_FIRSTQUERYMARKS_H
#define ZIR_SRC_CORE_LOGGING_FIRSTQUERYMARKS_H

namespace ZIR {
namespace Internal {

// Marks a first query of log number index on the calling thread for the scope of the object.
// entered() is false when the thread is making a first query of that number already (the scope
// is then inside it), or when it is making kDepth first queries at once: then nothing is marked.
class FirstQueryScope {
public:
    static constexpr unsigned kDepth = 8;

    explicit FirstQueryScope(unsigned index);
    ~FirstQueryScope();
    FirstQueryScope(const FirstQueryScope&) = delete;
    FirstQueryScope& operator=(const FirstQueryScope&) = delete;

    bool entered() const { return entered_; }

private:
    bool entered_;
};

} // namespace Internal
} // namespace ZIR

#endif
