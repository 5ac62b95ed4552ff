// Exceptions and the run-time path, file, number and command-line functions.
#pragma once

#include "UString.h"
#include <exception>

#ifdef _WIN32
// The API's DeleteFile macro would rename our DeleteFile.
#include <windows.h>
#undef DeleteFile
#endif

class Exception : public std::exception {
public:
    explicit Exception(const UnicodeString& message) : Message(message), utf8_(message.toUtf8()) {}
    const char* what() const noexcept override { return utf8_.c_str(); }
    UnicodeString Message;

private:
    std::string utf8_;
};

// The descendants that our code raises or catches by name.
#define CLASSLIB_EXCEPTION(Name, Base) \
    class Name : public Base { public: using Base::Base; }
CLASSLIB_EXCEPTION(EConvertError, Exception);
CLASSLIB_EXCEPTION(ERangeError, Exception);
CLASSLIB_EXCEPTION(EInOutError, Exception);
CLASSLIB_EXCEPTION(EStreamError, Exception);
CLASSLIB_EXCEPTION(EFOpenError, EStreamError);
CLASSLIB_EXCEPTION(EFCreateError, EStreamError);
CLASSLIB_EXCEPTION(EWriteError, EStreamError);
CLASSLIB_EXCEPTION(EStringListError, Exception);
CLASSLIB_EXCEPTION(EIniFileException, Exception);
CLASSLIB_EXCEPTION(ERegistryException, Exception);
CLASSLIB_EXCEPTION(EOSError, Exception);
CLASSLIB_EXCEPTION(EInvalidOperation, Exception);
#undef CLASSLIB_EXCEPTION

#ifdef _WIN32
constexpr WideChar PathDelim = L'\\';
#define CLASSLIB_PATH_DELIMITERS L"\\:"
#else
constexpr WideChar PathDelim = u'/';
#define CLASSLIB_PATH_DELIMITERS u"/"
#endif

// Path parts. The folder part keeps its trailing delimiter.
UnicodeString ExtractFilePath(const UnicodeString& fileName);
UnicodeString ExtractFileDir(const UnicodeString& fileName);
UnicodeString ExtractFileName(const UnicodeString& fileName);
UnicodeString ExtractFileExt(const UnicodeString& fileName);
UnicodeString ChangeFileExt(const UnicodeString& fileName, const UnicodeString& extension);
UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path);
UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& path);

// Numbers.
UnicodeString IntToStr(long long value);
int StrToInt(const UnicodeString& text);             // EConvertError when not a number
int StrToIntDef(const UnicodeString& text, int fallback);
bool TryStrToInt(const UnicodeString& text, int& value);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
struct TFormatSettings {
    WideChar DecimalSeparator = _D('.');
    WideChar ThousandSeparator = _D(',');
    // The user's settings (GetLocaleInfoEx on Windows, '.' and ',' elsewhere).
    static TFormatSettings Create();
};
extern TFormatSettings FormatSettings;
// The value is rounded to `precision` significant digits first and then written with `digits` decimals.
UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
UnicodeString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                          const TFormatSettings& settings);
// The general number format: the shortest text of up to 15 significant digits, fixed unless
// the value needs more than 15 digits before the separator or is below 0.00001, then as
// mantissa and exponent ("1.5E-7", "1E20"). No thousands separators.
UnicodeString FloatToStr(double value);
UnicodeString FloatToStr(double value, const TFormatSettings& settings);
// A decimal number with the settings' decimal separator and an optional exponent; blanks
// around it are ignored. No thousands separators; values beyond the range of double are
// rejected. StrToFloat raises EConvertError where TryStrToFloat answers false.
bool TryStrToFloat(const UnicodeString& text, double& value);
bool TryStrToFloat(const UnicodeString& text, double& value, const TFormatSettings& settings);
double StrToFloat(const UnicodeString& text);
double StrToFloat(const UnicodeString& text, const TFormatSettings& settings);

// Letter case.
UnicodeString LowerCase(const UnicodeString& text);
UnicodeString UpperCase(const UnicodeString& text);
bool SameText(const UnicodeString& a, const UnicodeString& b);
bool AnsiSameText(const UnicodeString& a, const UnicodeString& b);
UnicodeString Trim(const UnicodeString& text);
// The text as one line, for a log: line breaks become blanks, runs of blanks one blank,
// no blank at the end.
UnicodeString SingleLine(const UnicodeString& text);

// Files and folders (the platform's own calls).
bool FileExists(const UnicodeString& fileName);
bool DirectoryExists(const UnicodeString& directory);
bool ForceDirectories(const UnicodeString& directory);
bool DeleteFile(const UnicodeString& fileName);
bool CreateDir(const UnicodeString& directory);
bool RemoveDir(const UnicodeString& directory);
UnicodeString ExpandFileName(const UnicodeString& fileName);
UnicodeString GetCurrentDir();

// Command line: 0 is the program itself.
int ParamCount();
UnicodeString ParamStr(int index);

// The last operating-system error as the system words it.
UnicodeString SysErrorMessage(unsigned errorCode);
