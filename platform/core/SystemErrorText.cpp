/*
 * Turns an errno value or a file's mode bits into a ready Japanese sentence for the user. Both
 * functions work from their argument alone: neither reads the global errno, so a caller passes the
 * value it saved right after the failing call.
 */
#include "SystemErrorText.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

std::string SystemErrorText(int nErrno) {
    // Several codes may share a text, but a value may appear only once: on Linux EWOULDBLOCK
    // equals EAGAIN, so a case for it too would not compile.
    switch (nErrno) {
        case ENOENT: return "ファイルが見つかりません。";
        case EACCES:
        case EPERM: return "アクセスが拒否されました。";
        case EISDIR: return "フォルダーはファイルとして扱えません。";
        case EROFS: return "読み取り専用のファイル システムです。";
        case ENOSPC: return "ディスクに空きがありません。";
#ifdef EDQUOT
        case EDQUOT: return "ディスク使用量の上限に達しました。";
#endif
        case EFBIG: return "ファイルが大きすぎます。";
        case ENAMETOOLONG: return "パスが長すぎます。";
        case ENOTDIR: return "パスの途中にフォルダーでないものがあります。";
        case ELOOP: return "シンボリック リンクが循環しているか、たどる段数が多すぎます。";
        case EMFILE:
        case ENFILE: return "開いているファイルが多すぎます。";
        case ENOMEM: return "メモリが足りません。";
        case EIO: return "入出力エラーが発生しました。";
        case ENXIO:
        case ENODEV: return "デバイスがありません。";
        case EBUSY:
        case ETXTBSY: return "ファイルが使用中です。";
        case EEXIST: return "同じ名前のものが既にあります。";
        case EAGAIN: return "一時的に使えません。もう一度お試しください。";
        case EINTR: return "処理が中断されました。";
        case EINVAL: return "ファイル名または操作が正しくありません。";
        case EOVERFLOW: return "ファイルが大きすぎて扱えません。";
        case EXDEV: return "別のファイル システムをまたいで移動できません。";
#ifdef ESTALE
        case ESTALE: return "ネットワーク上のファイルが無効になりました。";
#endif
        case ETIMEDOUT: return "応答がないまま時間切れになりました。";
        case ENOLCK: return "ファイルをロックできません。";
        case EOPNOTSUPP: return "このファイル システムではできない操作です。";
        // An unlisted value keeps its number for diagnosis: 9999 ends in "(エラー番号 9999)。".
        default: return "システム エラーが発生しました (エラー番号 " + std::to_string(nErrno) + ")。";
    }
}

std::string NotRegularFileText(mode_t mode) {
    // The empty string means no objection, so callers test for it before showing anything.
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "フォルダーはファイルとして扱えません。";
    if (S_ISFIFO(mode)) return "名前付きパイプは通常のファイルではないため扱えません。";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "デバイスは通常のファイルではないため扱えません。";
#ifdef S_ISSOCK
    if (S_ISSOCK(mode)) return "ソケットは通常のファイルではないため扱えません。";
#endif
    // Types not tested above end here, such as a symbolic link's own mode from lstat.
    return "通常のファイルではないため扱えません。";
}

}  // namespace platform
