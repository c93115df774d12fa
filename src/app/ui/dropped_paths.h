#pragma once

#include <QByteArray>
#include <QStringList>

namespace twinbane {

// The local files of a dropped "text/uri-list": one path per "file:" address, in
// order. The addresses are percent-decoded to the name's own bytes, so a name that
// is not UTF-8 arrives unchanged (Qt's QUrl would replace such bytes). Comment
// lines, addresses of other schemes and files on other hosts are left out.
QStringList LocalPathsFromUriList(const QByteArray& uri_list);

}  // namespace twinbane
