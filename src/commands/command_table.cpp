// The verb table: one row per verb, in registration order, with every written form of the
// verb (its kana forms after the others), so that a handler bound to one form serves them
// all. A verb whose family is not built yet has no handler and is reported like an unknown
// verb. The order matters: a verb that is no exact key is matched by the first registered
// form it contains.
#include "commands/command_handlers.h"
#include "runtime/kvs.h"

#include <string_view>

namespace kvs {
namespace {

struct CommandRow {
    std::u16string_view forms; // forms separated by ","
    qint16 flags;
    std::u16string_view particles; // particles separated by ","
    CommandHandler handler;
};

// clang-format off
constexpr CommandRow kCommandRows[] = {
    {u"宣言,せんげん", 1, u"", nullptr}, // 1 declare a DLL routine as a command
    {u"画像コピー", 2, u"で", nullptr}, // 2 copy an image
    {u"抜ける,ぬける", 0, u"", CmdLeave}, // 3 leave a loop or procedure
    {u"表示,ひょうじ", 0, u"", CmdShow}, // 4 show text or a window
    {u"繰り返,くりかえ", 0, u"", CmdLoop}, // 5 loops
    {u"作れ,作,つく", 1, u"", CmdCreate}, // 6 create objects, files, folders
    {u"起動して待,きどうしてまて", 1, u"", nullptr}, // 7 start a program and wait
    {u"起動,きどう", 1, u"", nullptr}, // 8 start a program
    {u"待て,まて", 0, u"", CmdWait}, // 9 wait
    {u"休憩,きゅうけい", 0, u"", CmdYield}, // 10 yield
    {u"変え,かえ", 2, u"", CmdChange}, // 11 change a property
    {u"使う,使,つかう", 1, u"として", CmdUse}, // 12 use an object as "その"
    {u"終了,しゅうりょう", 0, u"", CmdEnd}, // 13 end
    {u"待機,たいき", 0, u"", CmdWaitForEvents}, // 14 wait for events
    {u"飛べ,飛,とべ,とび", 1, u"", CmdJump}, // 15 jump to a label
    {u"辞書保存,じしょほぞん", 2, u"", CmdDictionarySave}, // 16 save a dictionary
    {u"辞書初期化", 2, u"", CmdDictionaryInit}, // 17 initialise a dictionary or structure
    {u"開始", 2, u"", nullptr}, // 18 start communication
    {u"送信", 1, u"", nullptr}, // 19 send
    {u"追加保存,ついかほぞん", 2, u"", CmdAppendSave}, // 20 append to a file
    {u"保存,ほぞん", 2, u"", CmdSave}, // 21 save
    {u"すべて選択", 1, u"", nullptr}, // 22 select all
    {u"選択,せんたく", 1, u"", nullptr}, // 23 choose (dialogs)
    {u"開け,開,ひらけ,ひら", 1, u"", nullptr}, // 24 open files and programs
    {u"追加,ついか", 1, u"", CmdAddItems}, // 25 add
    {u"閉じる,閉じ,とじる,とじ", 0, u"", CmdClose}, // 26 close
    {u"入力,にゅうりょく", 1, u"", CmdSendKeys}, // 27 input box
    {u"入力２", 1, u"", CmdSendRawKeys}, // 28 second input form
    {u"印刷,いんさつ", 0, u"", nullptr}, // 29 print
    {u"アクティブ", 1, u"", nullptr}, // 30 activate
    {u"消せ,消す,消し,けせ", 1, u"", CmdRemove}, // 31 delete, erase
    {u"計算,けいさん", 1, u"", CmdCalculate}, // 32 calculate into a variable
    {u"足せ,たせ", 1, u"", CmdAdd}, // 33 add to a variable
    {u"引け,ひけ", 0, u"", CmdSubtract}, // 34 subtract from a variable
    {u"命令,めいれい", 2, u"", nullptr}, // 35 send a device command or run a statement
    {u"閉じない,とじない", 0, u"", CmdKeepOpen}, // 36 keep open
    {u"設定,せってい", 2, u"", CmdSetting}, // 37 write registry or settings file
    {u"日本語処理,にほんごしょり", 1, u"", nullptr}, // 38 run a script text in place
    {u"実行,じっこう", 1, u"", CmdRunFile}, // 39 run another script file
    {u"参照,さんしょう", 1, u"", CmdReference}, // 40 load another script's procedures
    {u"呼び出せ", 0, u"", nullptr}, // 41 call a DLL routine
    {u"並び替え", 2, u"", CmdSort}, // 42 sort
    {u"報告", 1, u"", CmdReport}, // 43 report to the host
    {u"パターン検索,パターンマッチ", 1, u"", CmdPatternSearch}, // 44 regular-expression search
    {u"パターンサブマッチ", 1, u"", CmdPatternSubmatch}, // 45 regular-expression submatch
    {u"検索", 1, u"", nullptr}, // 46 search
    {u"置き換え,置換", 1, u"", nullptr}, // 47 replace
    {u"交換", 2, u"", CmdSwap}, // 48 swap two variables
    {u"入れ,いれ", 0, u"", CmdPut}, // 49 put a value into a variable
    {u"分岐", 0, u"", CmdBranch}, // 50 branch
    {u"利用", 0, u"", nullptr}, // 51 declare a plugin name
    {u"復元", 0, u"", CmdRestore}, // 52 restore encoded data into a file
    {u"焦点,フォーカス,しょうてん", 1, u"", nullptr}, // 53 focus
    {u"最前面,さいぜんめん", 1, u"", nullptr}, // 54 bring to front
    {u"最背面,さいはいめん", 1, u"", nullptr}, // 55 send to back
    {u"再描画,さいびょうが", 0, u"", nullptr}, // 56 redraw
    {u"ついて", 1, u"", CmdAbout}, // 57 "～について": set the object "この"
    {u"ついておわり,ついて終わり", 1, u"", CmdEndAbout}, // 58 end of "～について"
    {u"ポップアップメニュー", 1, u"", nullptr}, // 59 pop-up menu
    {u"移動開始,いどうかいし", 1, u"", nullptr}, // 60 start dragging
    {u"挿入,そうにゅう", 2, u"", nullptr}, // 61 insert
    {u"手前,しない,てまえ", 0, u"", nullptr}, // 62 keep on top / not
    {u"戻", 0, u"", nullptr}, // 63 go back (browser)
    {u"編集", 0, u"", nullptr}, // 64 edit label
    {u"再起動,さいきどう", 1, u"", nullptr}, // 65 restart the system
    {u"ログオフ", 1, u"", nullptr}, // 66 log off
    {u"強制終了,きょうせいしゅうりょう", 1, u"", nullptr}, // 67 forced shutdown
    {u"スタンバイ", 1, u"", nullptr}, // 68 standby
    {u"休止状態", 1, u"", nullptr}, // 69 hibernate
    {u"関連づけ,関連付け,かんれんづけ", 2, u"", CmdAssociate}, // 70 file association
    {u"移動,いどう", 2, u"", CmdMove}, // 71 move
    {u"コピー", 1, u"", CmdCopy}, // 72 copy
    {u"貼り付け", 1, u"", nullptr}, // 73 paste
    {u"切り取り", 1, u"", nullptr}, // 74 cut
    {u"削除,さくじょ", 1, u"", CmdDelete}, // 75 delete
    {u"ファイル属性変更", 2, u"", CmdSetAttributes}, // 76 change file attributes
    {u"変更,へんこう", 2, u"", CmdRename}, // 77 rename
    {u"圧縮,あっしゅく", 2, u"", nullptr}, // 78 compress
    {u"解凍,かいとう", 2, u"", nullptr}, // 79 decompress
    {u"ダウンロード", 2, u"", nullptr}, // 80 download
    {u"アップロード", 2, u"", nullptr}, // 81 upload
    {u"バックアップ", 2, u"", CmdBackup}, // 82 backup
    {u"リピート再生,リピートさいせい", 1, u"", nullptr}, // 83 repeat playback
    {u"再生,さいせい", 1, u"", nullptr}, // 84 play
    {u"一時停止,いちじていし", 0, u"", nullptr}, // 85 pause (media or program)
    {u"再開", 0, u"", nullptr}, // 86 resume
    {u"停止,ていし", 0, u"", nullptr}, // 87 stop playback
    {u"演奏,えんそう", 1, u"", nullptr}, // 88 play music text
    {u"クリア", 0, u"", nullptr}, // 89 clear
    {u"隠れ,隠せ", 0, u"", CmdHide}, // hide an object, or the turtle
    // The graphics verbs come last: the substring match of verbs sees them after all others.
    {u"進ま,進め,すす", 1, u"", nullptr},
    {u"右へ,みぎへ", 0, u"", nullptr},
    {u"左へ,ひだりへ", 0, u"", nullptr},
    {u"前へ,まえへ", 0, u"", nullptr},
    {u"後ろへ,うしろへ", 0, u"", nullptr},
    {u"枝,えだ", 0, u"", nullptr},
    {u"円,えん", 0, u"で,から,して", nullptr},
    {u"線,せん", 0, u"で,から", nullptr},
    {u"四角形,しかっけい", 0, u"で,から,して", nullptr},
    {u"書け,書,かけ,かき,かく,かいて", 1, u"", nullptr},
    {u"大きくスタンプ,おおきくスタンプ", 0, u"", nullptr},
    {u"スタンプ", 0, u"", nullptr},
    {u"点,てん", 0, u"", nullptr},
    {u"塗れ,塗,ぬれ,ぬり", 0, u"", nullptr},
    {u"出て,でて", 0, u"", nullptr},
    {u"上げ,あげろ,あげる", 1, u"", nullptr},
    {u"下げ,下ろ,さげろ,おろせ,さげる", 1, u"", nullptr},
    {u"透過処理", 1, u"", nullptr},
    {u"フェードイン", 1, u"", nullptr},
    {u"フェードアウト", 1, u"", nullptr},
    {u"右回転", 1, u"", nullptr},
    {u"左右回転", 1, u"", nullptr},
    {u"上下回転", 1, u"", nullptr},
    {u"色反転,ネガポジ,ストライプイン,ストライプアウト", 1, u"", nullptr},
    {u"スライドイン", 1, u"", nullptr},
    {u"スライドアウト", 1, u"", nullptr},
    {u"ランダムライン", 1, u"", nullptr},
    {u"ランダムドット", 1, u"", nullptr},
    {u"白黒,モザイク,コントラスト,セピア,ぼかし,ぼかす,ぼかせ,エンボス,ソラリゼーション,鮮明化,合成,回転,グラデーション", 1, u"", nullptr},
};
// clang-format on

} // namespace

void RegisterCommands(CommandTable& table) {
    for (const CommandRow& row : kCommandRows)
        table.RegisterEntry(row.handler, row.forms, row.flags, row.particles);
}

} // namespace kvs
