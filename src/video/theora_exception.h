// The video library's one exception: raised by its own checks (too few worker
// threads, an undefined output mode, damaged stream headers, a memory source
// that cannot open its file). It carries the text and the source file and line
// of the check; the engine does not catch it.
#pragma once

#include <string>

class _TheoraGenericException {
 public:
  // type is the kind of the exception, shown before the location; the library
  // passes "TheoraGenericException" everywhere and it is not kept.
  _TheoraGenericException(const std::string& text, const std::string& type, const std::string& file, int line);
  virtual ~_TheoraGenericException();

  // "[<file below src/>:<line>] - <text>"
  virtual std::string describe();
  virtual std::string getText() { return m_text; }
  // Hands the description to the video manager's log, framed as an error.
  void writeOutput();

 protected:
  std::string m_text;
  std::string m_file;
  std::string m_type;  // always empty: the type text is not kept
  int m_line;
};

#define _THEORA_GENERIC_EXCEPTION(text) \
  _TheoraGenericException(text, "TheoraGenericException", __FILE__, __LINE__)
