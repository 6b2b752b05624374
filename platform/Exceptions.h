#pragma once

#include <stdexcept>
#include <string>

namespace tidemark {

// The root of every error the program raises itself. The message is the exact text a user sees;
// the application's exception display shows it unchanged (bar one appended full stop).
// The message is kept whole: texts quoted from pages or settings may hold NUL bytes, which what()
// would cut off.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message), message_(message) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// A single character read or written outside 1..length.
class ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
};

// A line list read outside 0..count-1.
class EStringListError : public Exception {
public:
    explicit EStringListError(long long index);
};

// A text that does not convert to the number asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    static EConvertError invalidInteger(const std::string& text);
};

// Registry access: a value of the wrong type, or a write that could not be stored.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
    static ERegistryException invalidDataType(const std::string& valueName);
    static ERegistryException failedToSetData(const std::string& valueName);
};

// Embedded database engine errors: missing or damaged table files, a wrong password, unknown
// fields. Messages name the component that raised them where the system does ("SE3Table: ...").
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Socket-level failures carry a Winsock-style error number beside the message text.
class ESocketError : public Exception {
public:
    ESocketError(int errorCode, const std::string& message)
        : Exception(message), errorCode_(errorCode) {}
    int errorCode() const { return errorCode_; }

private:
    int errorCode_;
};

// Reading, writing, moving or deleting a file failed.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// The failure of an atomic write or of its temporaries, telling whether the new file could not
// even be started (no right to create a file there) or failed later (a full disk), with the
// system's error number.
class EAtomicWriteError final : public EFileError {
public:
    enum class Step { create, write, replace };
    EAtomicWriteError(Step step, int error, const std::string& message)
        : EFileError(message), step_(step), error_(error) {}
    Step step() const { return step_; }
    int error() const { return error_; }

private:
    Step step_;
    int error_;
};

} // namespace tidemark
