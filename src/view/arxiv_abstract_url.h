#pragma once

#include <QString>
#include <QUrl>

namespace corvane {

// The public abstract page of an arXiv paper: the abstract pages' base address followed by the
// id, as in "https://arxiv.org/abs/2401.01234v2".
QUrl arxivAbstractUrl(const QString& arxivId);

} // namespace corvane
