#ifndef ZIR_CORE_LOGGING_DEBUGGEROSTREAM_H
#define ZIR_CORE_LOGGING_DEBUGGEROSTREAM_H

// DebuggerOutputStreambuf: a write-only stream buffer whose text goes to the debugger's output
// channel (on Linux: unbuffered standard error, which the debugger session shows), at once. Whether
// a debugger is attached is asked once, when the buffer is built: without one every character is
// dropped and every write still succeeds, also if a debugger attaches later. A NUL character
// shows nothing. DebuggerOstream is an output stream over a buffer of its own of that kind.

#include <zir/core/ZIRCoreExport.h>

#include <ios>
#include <ostream>
#include <streambuf>

namespace ZIR {
namespace Logging {

class ZIR_CORE_EXPORT DebuggerOutputStreambuf : public std::streambuf {
public:
    DebuggerOutputStreambuf();
    ~DebuggerOutputStreambuf() override;

    DebuggerOutputStreambuf(const DebuggerOutputStreambuf&) = delete;
    DebuggerOutputStreambuf& operator=(const DebuggerOutputStreambuf&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize n) override;
    int_type underflow() override;
    int sync() override;

private:
    bool bDebuggerPresent_;
};

class ZIR_CORE_EXPORT DebuggerOstream : private DebuggerOutputStreambuf, public std::ostream {
public:
    DebuggerOstream();
    ~DebuggerOstream() override;

    // The names both bases declare mean the stream's.
    using std::ostream::char_type;
    using std::ostream::getloc;
    using std::ostream::imbue;
    using std::ostream::int_type;
    using std::ostream::off_type;
    using std::ostream::pos_type;
    using std::ostream::traits_type;
};

} // namespace Logging
} // namespace ZIR

#endif
