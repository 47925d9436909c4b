/*
 * Holds a path as wide text in a state object that each StreamsPath owns. Multibyte input is
 * decoded by Widen and encoded again by Narrow, both under the current C locale, so the locale
 * must be set before non-ASCII text passes through. Extension lookups, QueryTrailingNumber and
 * AppendTrailingNumber find their place with LastDot, while folder and file-name queries hand a
 * multibyte copy to the POSIX dirname and basename. Apart from the wide QueryExtension, results
 * for caller buffers go through CopyOut, which writes all or nothing.
 */
#include "streamspath.h"

#include <libgen.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace streamspath {

// Null counts as empty text. Lengths are settled first, so the loop can index both texts with one
// bound.
int wcscasecmp(const wchar_t* a, const wchar_t* b) {
  if (a == nullptr) a = L"";
  if (b == nullptr) b = L"";
  size_t la = std::wcslen(a), lb = std::wcslen(b);
  if (la > lb) return 1;
  if (la < lb) return -1;
  for (size_t i = 0; i < la; ++i)
    if (wcstoupper(a[i]) != wcstoupper(b[i])) return -1;
  return 0;
}

// Folds only "a" to "z", whatever the locale, so extension tests built on it don't change with the
// user's language settings. ToUpper and ToLower use the locale's own tables instead.
wchar_t wcstoupper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

int towupper(int c) { return static_cast<int>(std::towupper(static_cast<wint_t>(c))); }

int towlower(int c) { return static_cast<int>(std::towlower(static_cast<wint_t>(c))); }

// Decodes one character at a time and never fails. In a UTF-8 locale the bytes E9 61 are not a
// valid sequence, so E9 becomes the character U+00E9 and decoding resumes at "a".
std::wstring Widen(const char* text) {
  std::wstring out;
  if (text == nullptr) return out;
  size_t len = std::strlen(text);
  out.reserve(len);
  std::mbstate_t state{};
  const char* p = text;
  const char* end = text + len;
  while (p < end) {
    wchar_t wc = 0;
    size_t n = std::mbrtowc(&wc, p, static_cast<size_t>(end - p), &state);
    // -1 is an invalid sequence, -2 one cut off by the end of the text; both are handled a single
    // byte at a time so that the following bytes get a fresh chance.
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
      // Not valid in this locale: keep the byte as a character of its own.
      out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
      // The conversion state is unspecified after an error and must be reset before the next call.
      state = std::mbstate_t{};
      ++p;
      continue;
    }
    // A zero length would not advance p, so the loop has to end here.
    if (n == 0) break;
    out.push_back(wc);
    p += n;
  }
  return out;
}

// Stops at the first character the locale can't express; out then holds just the part converted
// before it, so callers must check the result before using the text.
bool Narrow(const std::wstring& text, std::string& out) {
  out.clear();
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  for (wchar_t wc : text) {
    size_t n = std::wcrtomb(buf, wc, &state);
    if (n == static_cast<size_t>(-1)) return false;
    out.append(buf, n);
  }
  return true;
}

}  // namespace streamspath

using streamspath::Narrow;
using streamspath::Widen;

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Position of the last dot of the file-name part, or npos. A dot in a folder
// name is not an extension.
size_t LastDot(const std::wstring& s) {
  size_t dot = s.rfind(L'.');
  if (dot == std::wstring::npos) return dot;
  // In "/a.b/clip" the dot is at 2 and the last separator at 4, so there is no extension. Both
  // slash styles count as separators here.
  size_t sep = s.find_last_of(L"/\\");
  if (sep != std::wstring::npos && sep > dot) return std::wstring::npos;
  return dot;
}

// The size includes the terminator: "abc" needs 4. When the text does not fit, the buffer is left
// untouched rather than cut short.
bool CopyOut(const std::string& s, char* buffer, int size) {
  if (buffer == nullptr || size <= 0 || s.size() + 1 > static_cast<size_t>(size)) return false;
  std::memcpy(buffer, s.c_str(), s.size() + 1);
  return true;
}

// Same rule as the narrow overload, but size counts wide characters, not bytes.
bool CopyOut(const std::wstring& s, wchar_t* buffer, int size) {
  if (buffer == nullptr || size <= 0 || s.size() + 1 > static_cast<size_t>(size)) return false;
  std::wmemcpy(buffer, s.c_str(), s.size() + 1);
  return true;
}

// Can empty the string. With underscores set, "take_007_" shrinks to "take"; without it, the final
// "_" stops the loop at once and nothing is removed.
void StripTrailingDigits(std::wstring& s, bool underscores) {
  while (!s.empty() && ((s.back() >= L'0' && s.back() <= L'9') || (underscores && s.back() == L'_'))) s.pop_back();
}

// dirname may write into its argument and return a pointer into it, so it gets a writable,
// terminated copy, and the result becomes a std::string before that copy is destroyed. A text
// without a slash, such as "clip.mov", gives ".".
std::string DirnameOf(const std::wstring& text) {
  std::string narrow;
  if (!Narrow(text, narrow)) return std::string();
  std::vector<char> work(narrow.begin(), narrow.end());
  work.push_back('\0');
  return std::string(dirname(work.data()));
}

// Needs the same writable copy as DirnameOf. The POSIX basename ignores trailing slashes, so
// "/a/b/" gives "b". It splits at "/" only, unlike LastDot and Split, which also accept a
// backslash.
std::string BasenameOf(const std::wstring& text) {
  std::string narrow;
  if (!Narrow(text, narrow)) return std::string();
  std::vector<char> work(narrow.begin(), narrow.end());
  work.push_back('\0');
  return std::string(basename(work.data()));
}

}  // namespace

StreamsPath::StreamsPath() : m_state(new StreamsPathState) {}
// Delegating to the default constructor allocates the state before Set writes to it; the
// destructor also then runs if Set throws, so the state is not leaked.
StreamsPath::StreamsPath(wchar_t* text) : StreamsPath() { Set(static_cast<const wchar_t*>(text)); }
StreamsPath::StreamsPath(const wchar_t* text) : StreamsPath() { Set(text); }
StreamsPath::StreamsPath(char* text) : StreamsPath() { Set(static_cast<const char*>(text)); }
StreamsPath::StreamsPath(const char* text) : StreamsPath() { Set(text); }
StreamsPath::StreamsPath(const StreamsPath& other) : m_state(new StreamsPathState) { *m_state = *other.m_state; }
StreamsPath::~StreamsPath() { delete m_state; }

StreamsPath& StreamsPath::operator=(const StreamsPath& other) {
  if (this != &other) *m_state = *other.m_state;
  return *this;
}

// Null stores an empty text, and the result is true in both cases.
bool StreamsPath::Set(const wchar_t* text) {
  m_state->text = text ? text : L"";
  return true;
}

bool StreamsPath::Set(const char* text) {
  m_state->text = Widen(text);
  return true;
}

// The pointer must address zero-terminated wide text; nothing here can check the type behind it.
bool StreamsPath::SetWChar(void* text) { return Set(static_cast<const wchar_t*>(text)); }
void StreamsPath::Reset() { m_state->text.clear(); }
void StreamsPath::Clear() { m_state->text.clear(); }
bool StreamsPath::QueryEmpty() const { return m_state->text.empty(); }
bool StreamsPath::QueryNotEmpty() const { return !m_state->text.empty(); }
unsigned int StreamsPath::Size() const { return static_cast<unsigned int>(m_state->text.size()); }

void StreamsPath::ToUpper() {
  for (wchar_t& c : m_state->text) c = static_cast<wchar_t>(streamspath::towupper(c));
}

void StreamsPath::ToLower() {
  for (wchar_t& c : m_state->text) c = static_cast<wchar_t>(streamspath::towlower(c));
}

bool StreamsPath::Query(wchar_t* buffer, int size) const { return CopyOut(m_state->text, buffer, size); }

// The size is in bytes of the multibyte form, which can be longer than Size(), a count of wide
// characters.
bool StreamsPath::Query(char* buffer, int size) const {
  std::string narrow;
  if (!Narrow(m_state->text, narrow)) return false;
  return CopyOut(narrow, buffer, size);
}

bool StreamsPath::QueryLocal(char* buffer, int size) const { return Query(buffer, size); }

const wchar_t* StreamsPath::Text() const { return m_state->text.c_str(); }

std::string StreamsPath::QueryString() const {
  std::string out;
  if (Narrow(m_state->text, out)) return out;
  // The failed Narrow left a partial prefix, so the conversion starts over, this time replacing
  // characters instead of stopping.
  out.clear();
  std::mbstate_t state{};
  char buf[MB_LEN_MAX];
  for (wchar_t wc : m_state->text) {
    size_t n = std::wcrtomb(buf, wc, &state);
    if (n == static_cast<size_t>(-1)) {
      out.push_back('?');
      state = std::mbstate_t{};
    } else {
      out.append(buf, n);
    }
  }
  return out;
}

void StreamsPath::Printf(bool newline) {
  std::string s = QueryString();
  std::fputs(s.c_str(), stdout);
  if (newline) std::fputs("\n", stdout);
}

// Formats into a separate buffer and stores only a complete result, so an argument may point at
// this path's own Text(), and on failure the old text stays.
StreamsPath& StreamsPath::Printf(const wchar_t* format, ...) {
  if (format == nullptr) return *this;
  std::vector<wchar_t> buf(256);
  for (;;) {
    va_list ap;
    // Each attempt consumes the argument list, so it is started afresh on every pass. The buffer
    // grows from 256 to 1024, 4096 and so on.
    va_start(ap, format);
    int n = std::vswprintf(buf.data(), buf.size(), format, ap);
    va_end(ap);
    if (n >= 0 && static_cast<size_t>(n) < buf.size()) {
      m_state->text.assign(buf.data(), static_cast<size_t>(n));
      return *this;
    }
    // vswprintf does not say how much it needs; give up on a format that
    // cannot be produced at all (an encoding error) at a generous bound.
    if (buf.size() >= (1u << 24)) return *this;
    buf.resize(buf.size() * 4);
  }
}

StreamsPath& StreamsPath::Printf(const char* format, ...) {
  if (format == nullptr) return *this;
  va_list ap;
  va_start(ap, format);
  // The measuring call uses up ap, so the call that really writes needs its own copy, taken
  // beforehand. A negative count leaves the text unchanged.
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  if (n >= 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, ap2);
    m_state->text = Widen(buf.data());
  }
  va_end(ap2);
  return *this;
}

bool StreamsPath::QueryDirname(char* buffer, int size) const {
  std::string narrow;
  // DirnameOf returns an empty string when conversion fails; converting here first lets that case
  // be reported as false. The other dirname and file-name queries do the same.
  if (!Narrow(m_state->text, narrow)) return false;
  return CopyOut(DirnameOf(m_state->text), buffer, size);
}

bool StreamsPath::QueryDirname(wchar_t* buffer, int size) const {
  std::string narrow;
  if (!Narrow(m_state->text, narrow)) return false;
  return CopyOut(Widen(DirnameOf(m_state->text).c_str()), buffer, size);
}

bool StreamsPath::QueryFilename(char* buffer, int size) const {
  std::string narrow;
  if (!Narrow(m_state->text, narrow)) return false;
  return CopyOut(BasenameOf(m_state->text), buffer, size);
}

bool StreamsPath::QueryFilename(wchar_t* buffer, int size) const {
  std::string narrow;
  if (!Narrow(m_state->text, narrow)) return false;
  return CopyOut(Widen(BasenameOf(m_state->text).c_str()), buffer, size);
}

bool StreamsPath::QueryFilename(StreamsPath& name) const {
  name.Clear();
  std::string narrow;
  if (!Narrow(m_state->text, narrow)) return false;
  name.m_state->text = Widen(BasenameOf(m_state->text).c_str());
  return true;
}

bool StreamsPath::FindLastDotOffset(const wchar_t* text, unsigned int& offset) {
  offset = 0;
  if (text == nullptr || *text == L'\0') return false;
  size_t dot = LastDot(std::wstring(text));
  if (dot == std::wstring::npos) return false;
  offset = static_cast<unsigned int>(dot);
  return true;
}

// The result is true in every case. A missing extension and one that is too long for the buffer
// both give an empty string.
bool StreamsPath::QueryExtension(wchar_t* buffer, int size) const {
  if (buffer == nullptr || size < 1) return true;
  size_t dot = LastDot(m_state->text);
  if (dot != std::wstring::npos) {
    size_t len = m_state->text.size() - dot - 1;
    if (len + 1 < static_cast<size_t>(size)) {
      std::wmemcpy(buffer, m_state->text.c_str() + dot + 1, len + 1);
      return true;
    }
  }
  buffer[0] = L'\0';
  return true;
}

// Goes through a temporary path, so here, unlike in the wide overload, an extension that does not
// fit or does not convert returns false.
bool StreamsPath::QueryExtension(char* buffer, int size) const {
  StreamsPath ext;
  QueryExtension(ext);
  return ext.Query(buffer, size);
}

bool StreamsPath::QueryExtension(StreamsPath& extension) const {
  extension.Clear();
  size_t dot = LastDot(m_state->text);
  if (dot != std::wstring::npos) extension.m_state->text = m_state->text.substr(dot + 1);
  return true;
}

// Both sides are reduced to their extensions: "a.MOV" matches "b.mov", and two paths without an
// extension match as well.
bool StreamsPath::QueryExtensionIsSame(const StreamsPath& other) const {
  StreamsPath a, b;
  QueryExtension(a);
  other.QueryExtension(b);
  return streamspath::wcscasecmp(a.Text(), b.Text()) == 0;
}

bool StreamsPath::QueryExtensionIsSame(const wchar_t* extension) const {
  StreamsPath a;
  QueryExtension(a);
  return streamspath::wcscasecmp(a.Text(), extension ? extension : L"") == 0;
}

// The argument is a bare extension such as "mov", not a file name. This comparison runs on
// multibyte text with strcasecmp instead of the wide comparison.
bool StreamsPath::QueryExtensionIsSame(const char* extension) const {
  StreamsPath a;
  QueryExtension(a);
  std::string narrow;
  if (!Narrow(a.m_state->text, narrow)) return false;
  return strcasecmp(narrow.c_str(), extension ? extension : "") == 0;
}

// Only this path is reduced to its extension; the argument is compared whole, so it must be "mov",
// not "b.mov" or ".mov".
bool StreamsPath::QueryIsExtension(const StreamsPath& extension) const {
  StreamsPath a;
  QueryExtension(a);
  return streamspath::wcscasecmp(a.Text(), extension.Text()) == 0;
}

bool StreamsPath::QueryIsExtension(const wchar_t* extension) const { return QueryIsExtension(StreamsPath(extension)); }

bool StreamsPath::QueryIsExtension(const char* extension) const { return QueryIsExtension(StreamsPath(extension)); }

// The existing dot is kept, or one is added, so the argument comes without a dot: "clip.mov" and
// "clip" both become "clip.dpx" for "dpx".
bool StreamsPath::ReplaceExtension(const wchar_t* extension) {
  std::wstring& s = m_state->text;
  size_t dot = LastDot(s);
  if (dot != std::wstring::npos)
    s.erase(dot + 1);
  else
    s.push_back(L'.');
  if (extension) s.append(extension);
  return true;
}

bool StreamsPath::ReplaceExtension(const char* extension) { return ReplaceExtension(Widen(extension).c_str()); }

bool StreamsPath::ReplaceExtension(const StreamsPath& extension) {
  std::wstring copy = extension.m_state->text;  // the argument may be this path
  return ReplaceExtension(copy.c_str());
}

// Appends to the outputs without clearing them, so callers pass empty paths, or null for parts
// they don't want. The separator and the dot go to none of them: "/a/b.c.mov" gives "/a", "b.c"
// and "mov".
void StreamsPath::Split(StreamsPath* folder, StreamsPath* base, StreamsPath* extension) const {
  const std::wstring& s = m_state->text;
  if (s.empty()) return;
  size_t sep = s.find_last_of(L"/\\");
  size_t dot = s.rfind(L'.');
  size_t scan = 0;
  if (sep != std::wstring::npos) {
    if (folder) folder->m_state->text.append(s, 0, sep);
    scan = sep + 1;
  }
  // A dot before scan belongs to a folder name, so the whole remainder is then the base.
  if (dot != std::wstring::npos && dot >= scan) {
    if (base) base->m_state->text.append(s, scan, dot - scan);
    if (extension) extension->m_state->text.append(s, dot + 1, std::wstring::npos);
  } else if (base) {
    base->m_state->text.append(s, scan, std::wstring::npos);
  }
}

// Reads the digits directly before the extension's dot, from right to left: "shot0042.dpx" gives
// value 42 and digits 4. Without a dot it returns false; with a dot but no digits it returns true
// and two zeros.
bool StreamsPath::QueryTrailingNumber(unsigned int& value, unsigned int& digits) const {
  value = 0;
  digits = 0;
  const std::wstring& s = m_state->text;
  size_t dot = LastDot(s);
  if (dot == std::wstring::npos) return false;
  unsigned int scale = 1;
  for (size_t i = dot; i > 0; --i) {
    wchar_t c = s[i - 1];
    if (c < L'0' || c > L'9') break;
    value += static_cast<unsigned int>(c - L'0') * scale;
    scale *= 10u;
    ++digits;
  }
  return true;
}

// Keeps the number's width: "clip0099.dpx" plus 1 becomes "clip0100.dpx", but "clip99.dpx" plus 1
// returns false and stays as it is, because 100 needs a third digit.
bool StreamsPath::AddToTrailingNumber(unsigned int n) {
  unsigned int value = 0, digits = 0;
  if (!QueryTrailingNumber(value, digits)) return false;
  unsigned long long sum = static_cast<unsigned long long>(value) + n;
  if (sum > 0xFFFFFFFFull) return false;
  return AppendTrailingNumber(static_cast<unsigned int>(sum), digits, true);
}

bool StreamsPath::AppendTrailingNumber(unsigned int value, unsigned int digits, bool replace) {
  if (digits >= 12) return false;
  if (digits == 0 && !replace) return true;
  unsigned long long bound = 1;
  // The bound is 10 to the power of digits, with 0 treated as one digit. It needs 64 bits, since
  // 11 digits exceed 32.
  for (unsigned int i = 0; i < (digits == 0 ? 1u : digits); ++i) bound *= 10ull;
  if (value >= bound) return false;
  std::wstring number;
  // Value 0 with 0 digits writes no number, so with replace set the call just strips the old one.
  // Value 7 with 4 digits gives "0007".
  if (value != 0 || digits != 0) {
    wchar_t buf[32];
    std::swprintf(buf, 32, L"%0*u", static_cast<int>(digits), value);
    number = buf;
  }
  std::wstring& s = m_state->text;
  size_t dot = LastDot(s);
  // A dot at the very start is taken as part of the name, so the number goes to the end of the
  // text.
  if (dot != std::wstring::npos && dot != 0) {
    std::wstring ext = s.substr(dot + 1);
    s.erase(dot);
    if (replace) StripTrailingDigits(s, false);
    s += number;
    s += L'.';
    s += ext;
  } else {
    if (replace) StripTrailingDigits(s, false);
    s += number;
  }
  return true;
}

bool StreamsPath::RemoveTrailingNumber(bool underscores) {
  StreamsPath folder, base, ext;
  Split(&folder, &base, &ext);
  StripTrailingDigits(base.m_state->text, underscores);
  std::wstring out = folder.m_state->text;
  const std::wstring& s = m_state->text;
  size_t sep = s.find_last_of(L"/\\");
  // Split drops the separator, so the original one is put back; this keeps a backslash a backslash
  // and the leading "/" of a file in the root folder. With underscores set, "/shot_0042.dpx"
  // becomes "/shot.dpx".
  if (sep != std::wstring::npos) out.push_back(s[sep]);
  out += base.m_state->text;
  out.push_back(L'.');
  out += ext.m_state->text;
  m_state->text = out;
  return true;
}

bool StreamsPath::QueryNumber(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool StreamsPath::QueryNotANumber(wchar_t c) { return !QueryNumber(c); }

void StreamsPath::Prepend(const wchar_t* text) {
  if (text) m_state->text.insert(0, text);
}

void StreamsPath::Prepend(const char* text) { m_state->text.insert(0, Widen(text)); }

void StreamsPath::PrependFolder(const StreamsPath& folder) {
  // Working on a copy lets the folder be this path itself.
  std::wstring f = folder.m_state->text;
  // An empty folder adds nothing; a lone separator would turn a relative path into an absolute
  // one.
  if (f.empty()) return;
  // Follows the folder's own style: a backslash if it contains one, otherwise "/".
  if (!IsSeparator(f.back())) f.push_back(f.find(L'\\') != std::wstring::npos ? L'\\' : L'/');
  m_state->text.insert(0, f);
}

void StreamsPath::PrependFolder(const wchar_t* folder) { PrependFolder(StreamsPath(folder)); }
void StreamsPath::PrependFolder(const char* folder) { PrependFolder(StreamsPath(folder)); }

bool StreamsPath::Contains(char c) const {
  return m_state->text.find(static_cast<wchar_t>(static_cast<signed char>(c))) != std::wstring::npos;
}

// Null or empty text is found in any path, even an empty one.
bool StreamsPath::Contains(const wchar_t* text) const {
  return m_state->text.find(text ? text : L"") != std::wstring::npos;
}

bool StreamsPath::Contains(const char* text) const { return m_state->text.find(Widen(text)) != std::wstring::npos; }

// Only the space character is trimmed, not tabs. A text made up of spaces alone is left unchanged.
void StreamsPath::RemoveLeadingSpaces() {
  std::wstring& s = m_state->text;
  size_t first = s.find_first_not_of(L' ');
  if (first == std::wstring::npos) return;
  s.erase(0, first);
}

void StreamsPath::RemoveTrailingSpaces() {
  std::wstring& s = m_state->text;
  size_t last = s.find_last_not_of(L' ');
  if (last == std::wstring::npos) return;
  s.erase(last + 1);
}

void StreamsPath::RemoveLeadingAndTrailingSpaces() {
  RemoveTrailingSpaces();
  RemoveLeadingSpaces();
}

void StreamsPath::ReplaceCharWithChar(char from, char to) {
  if (from == to) return;
  wchar_t f = static_cast<wchar_t>(static_cast<signed char>(from));
  wchar_t t = static_cast<wchar_t>(static_cast<signed char>(to));
  for (wchar_t& c : m_state->text)
    if (c == f) c = t;
}

// Exact comparison of the stored characters: case matters, and "a//b" differs from "a/b".
bool StreamsPath::operator==(const StreamsPath& other) const { return m_state->text == other.m_state->text; }
bool StreamsPath::operator!=(const StreamsPath& other) const { return !(*this == other); }
bool StreamsPath::operator==(const char* other) const { return *this == StreamsPath(other); }
bool StreamsPath::operator!=(const char* other) const { return !(*this == other); }

StreamsPath& StreamsPath::operator+=(const StreamsPath& other) {
  std::wstring copy = other.m_state->text;
  m_state->text += copy;
  return *this;
}
