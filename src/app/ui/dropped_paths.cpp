#include "app/ui/dropped_paths.h"

#include "platform/file_names.h"

namespace twinbane {

QStringList LocalPathsFromUriList(const QByteArray& uri_list) {
  QStringList paths;
  for (QByteArray line : uri_list.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (!line.left(5).toLower().startsWith("file:")) continue;
    QByteArray rest = line.mid(5);
    if (rest.startsWith("//")) {
      // file://host/path: only this machine's files can be opened.
      const int slash = rest.indexOf('/', 2);
      if (slash < 0) continue;
      const QByteArray host = rest.mid(2, slash - 2).toLower();
      if (!host.isEmpty() && host != "localhost") continue;
      rest = rest.mid(slash);
    }
    if (!rest.startsWith('/')) continue;
    const int query = rest.indexOf('?');
    if (query >= 0) rest.truncate(query);
    const int fragment = rest.indexOf('#');
    if (fragment >= 0) rest.truncate(fragment);
    const QByteArray bytes = QByteArray::fromPercentEncoding(rest);
    // A NUL would cut the name short on its way to the system: no such file.
    if (bytes.contains('\0')) continue;
    paths << PathFromBytes(bytes);
  }
  return paths;
}

}  // namespace twinbane
