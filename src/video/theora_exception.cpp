// The video library's exception (see theora_exception.h).
#include "video/theora_exception.h"

#include "video/theora_util.h"
#include "video/theora_video_manager.h"

_TheoraGenericException::_TheoraGenericException(const std::string& text, const std::string& type,
                                                 const std::string& file, int line)
    : m_text(text), m_line(line) {
  // Only the path below the source root is kept, so messages do not depend on
  // where the tree was built.
  size_t src = file.find("src/");
  m_file = src == std::string::npos ? file : file.substr(src + 4);
}

_TheoraGenericException::~_TheoraGenericException() {}

std::string _TheoraGenericException::describe() {
  std::string text = m_type.empty() ? "" : m_type + ": ";
  return text + "[" + m_file + ":" + str(m_line) + "] - " + m_text;
}

void _TheoraGenericException::writeOutput() {
  TheoraVideoManager::log("----------------\nException Error!\n\n" + describe() + "\n----------------");
}
