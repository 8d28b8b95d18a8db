// The hierarchy rooted at ExceptionBase, one row per class: what-texts, printed forms, clones,
// accessors, copies and the bases an exception is caught as.

#include <zir/core/exceptions/CPURuntimeException.h>
#include <zir/core/exceptions/ExceptionBase.h>
#include <zir/core/exceptions/InternalException.h>
#include <zir/core/exceptions/LogicalException.h>
#include <zir/core/exceptions/ParameterException.h>
#include <zir/core/exceptions/ResourceException.h>
#include <zir/core/exceptions/SharedException.h>
#include <zir/core/memory/ZIRMemory.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

using namespace ZIR;

namespace {

// Takes the base class, yet the output must show the derived parts: an InternalException prints
// its file, line and message through this reference.
std::string printed(const ExceptionBase& e) {
    std::ostringstream os;
    os << e;
    return os.str();
}

// One exception with the two texts expected of it: what for what(), text for the stream output.
// They coincide for the classes that print no location.
struct Row {
    const char* name;
    std::shared_ptr<ExceptionBase> exception;
    const char* what;
    const char* text;
};

// Takes over an object made with plain new and later deletes it through the base class pointer.
std::shared_ptr<ExceptionBase> owned(ExceptionBase* e) {
    return std::shared_ptr<ExceptionBase>(e);
}

} // namespace

TEST(Exceptions, WhatTextsAndPrintedForms) {
    // Static arrays last as long as the program, so an exception that stores only the pointers can
    // still print them.
    static const char file[] = "src/some/File.cpp";
    static const char message[] = "width > 0";
    const Row rows[] = {
        {"base", owned(new ExceptionBase()), "ZIR exception", "ZIR exception"},
        {"base text", owned(new ExceptionBase("custom")), "custom", "custom"},
        {"base null", owned(new ExceptionBase(nullptr)), "ZIR exception", "ZIR exception"},
        {"logical", owned(new LogicalException()), "ZIR logical exception",
         "ZIR logical exception Undefined:0 (Undefined)"},
        {"logical nulls", owned(new LogicalException(nullptr, 5, nullptr)), "ZIR logical exception",
         "ZIR logical exception Undefined:5 (Undefined)"},
        {"internal", owned(new InternalException(file, -3, message)), "ZIR Internal exception",
         "ZIR Internal exception src/some/File.cpp:-3 (width > 0)"},
        {"parameter", owned(new ParameterException()), "ZIR Parameter exception",
         "ZIR Parameter exception Undefined:0 (Undefined)"},
        {"resource", owned(new ResourceException()), "ZIR Resource Exception",
         "ZIR Resource Exception: :0: "},
        {"resource texts", owned(new ResourceException(file, 18446744073709551615ull, message)),
         "ZIR Resource Exception",
         "ZIR Resource Exception: src/some/File.cpp:18446744073709551615: width > 0"},
        {"resource nulls", owned(new ResourceException(nullptr, 7, nullptr)), "ZIR Resource Exception",
         "ZIR Resource Exception: :7: "},
        {"cpu", owned(new CPURuntimeException(CPURuntimeException::ExceptionCondition(42))),
         "CPU per-frame or per-pixel execution failure", "CPU per-frame or per-pixel execution failure"},
        {"shared",
         owned(new SharedException(boost::shared_ptr<std::exception>(new std::runtime_error("disk")))),
         "disk", "disk"},
        {"shared empty", owned(new SharedException(boost::shared_ptr<std::exception>())), "ZIR exception",
         "ZIR exception"},
    };
    for (const Row& row : rows) {
        // Adds the row's name to each failure reported in this pass; the source line alone would
        // be the same for all rows.
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.exception->what(), row.what);
        EXPECT_EQ(printed(*row.exception), row.text);

        // clone keeps the dynamic type and everything it prints
        ExceptionBase* copy = row.exception->clone();
        // Ends the test on null, because the checks that follow dereference the clone.
        ASSERT_NE(copy, nullptr);
        const ExceptionBase& source = *row.exception;
        // Applied to references of a polymorphic class, typeid gives the dynamic type, so a clone
        // cut down to one of its bases is noticed even if it printed the same text.
        EXPECT_EQ(typeid(*copy), typeid(source));
        EXPECT_STREQ(copy->what(), row.what);
        EXPECT_EQ(printed(*copy), row.text);
        // The caller owns the clone and gives it back with ZIR_DELETE, not with the plain delete
        // that the rows' shared pointers use.
        ZIR_DELETE(copy);
    }
}

TEST(Exceptions, AccessorsAndCopies) {
    const LogicalException logical("a.cpp", 12, "x < y");
    EXPECT_STREQ(logical.file(), "a.cpp");
    EXPECT_EQ(logical.line(), 12);
    EXPECT_STREQ(logical.message(), "x < y");

    InternalException assigned;
    // The source is a temporary, gone after this statement. The target must have taken over its
    // file and line in place of the defaults and must still answer with the text of its own class.
    assigned = InternalException("b.cpp", 3, "p != nullptr");
    EXPECT_STREQ(assigned.what(), "ZIR Internal exception");
    EXPECT_STREQ(assigned.file(), "b.cpp");
    EXPECT_EQ(assigned.line(), 3);

    // Kept in a variable so that the address can be compared later; a comparison of characters
    // would also accept a duplicate of the text.
    const char* file = "c.cpp";
    const ResourceException resource(file, 9, "out of handles");
    const ResourceException copy(resource);
    EXPECT_EQ(copy.file(), file); // the pointer itself, not a copy of the text
    EXPECT_EQ(copy.line(), 9u);

    CPURuntimeException cpu(CPURuntimeException::ExceptionCondition(-7));
    EXPECT_EQ(cpu.condition(), CPURuntimeException::ExceptionCondition(-7));
    cpu = CPURuntimeException(CPURuntimeException::eConditionUnspecified);
    EXPECT_EQ(cpu.condition(), CPURuntimeException::eConditionUnspecified);
}

TEST(Exceptions, CatchableAsEveryBase) {
    try {
        // A handler for a base class matches only if that base is public and unambiguous, so
        // arriving in the handler already proves this for std::exception. Catching by reference
        // keeps the dynamic type, which lets the casts find the two classes in between.
        throw InternalException("f.cpp", 1, "cond");
    } catch (const std::exception& e) {
        EXPECT_NE(dynamic_cast<const LogicalException*>(&e), nullptr);
        EXPECT_NE(dynamic_cast<const ExceptionBase*>(&e), nullptr);
    }
}
