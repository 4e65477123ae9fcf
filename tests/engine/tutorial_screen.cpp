#include "engine/tutorial_screen.h"

#include "core/text_table.h"
#include "menus/menu_element.h"
#include "ui/ui.h"

namespace kz8test {

std::vector<std::string> tutorialLines() {
  std::vector<std::string> lines;
  if (!g_ui) return lines;
  for (MenuElement* element : g_ui->m_tutorialElements)
    if (auto* text = dynamic_cast<MenuText*>(element)) lines.push_back(text->getText());
  return lines;
}

std::vector<std::string> textsOf(std::initializer_list<const char*> keys) {
  std::vector<std::string> texts;
  for (const char* key : keys) texts.push_back(TextTable::get(key));
  return texts;
}

}  // namespace kz8test
