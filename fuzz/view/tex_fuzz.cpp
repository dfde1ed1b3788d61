// A formula from a note or a model's reply: parsed and typeset as the views show it.
#include "view/tex/math_typesetter.h"
#include "view/tex/tex_parser.h"

#include <QFont>
#include <QGuiApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString tex = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  (void)corvane::parseTex(tex);
  static const corvane::BoxMathTypesetter typesetter;
  static const QFont font;
  (void)typesetter.typeset(tex, corvane::MathStyle::display, font);
  (void)typesetter.typeset(tex, corvane::MathStyle::text, font);
  return 0;
}
