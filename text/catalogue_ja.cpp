// The Japanese build's texts and fonts. Texts that both builds show in English are repeated here, so
// that each build links one table only.
#include "text/catalogue.h"

namespace lumik {
namespace {

Catalogue makeJapanese() {
    Catalogue c;
    c.language = Language::japanese;
    // The enum's number is the index: mainCaption is the first key, so its text goes to texts[0].
    // The cast is needed because a scoped enum does not turn into an integer by itself. The values
    // passed below are string literals, which live as long as the program, so a view of them stays
    // valid after this function returns; a view of a std::string built here would not.
    // Placeholders such as %1 carry numbers, which lets a sentence name them in another order:
    // chartSpread has %4 before %3.
    auto set = [&c](MessageKey key, std::string_view value) { c.texts[static_cast<std::size_t>(key)] = value; };
    using K = MessageKey;
    set(K::mainCaption, "Lumik Main Window");
    set(K::mainTrimButton, "Trim");
    set(K::mainMeasureButton, "Measure");
    set(K::mainFileMenu, "  File  ");
    set(K::mainTrimmingMode, "Trimming mode");
    set(K::mainMeasuringMode, "Measuring mode");
    set(K::mainEnd, "End");
    set(K::infoMenu, "（情報）");
    set(K::infoVersion, "Lumik Ver.3.1");
    set(K::infoCredit, "Developed by the Lumik developers");
    set(K::titleName, "Lumik");
    set(K::titleTool, "resolution mesuring tool");
    set(K::titleChart, "with ISO12233 chart");
    set(K::titleStandard, "for CIPA standard");
    set(K::titleCredit, "developed by\rthe Lumik team");
    set(K::measureCaption, "Resolution Measureing Window");
    set(K::fileNameTitle, "画像ファイル名");
    set(K::measureNoData, "未入力 ");
    set(K::measureWedgeTitle, "くさびタイプ   （黒線数）");
    set(K::measureDirectionTitle, "測定方向");
    set(K::measureHeightTitle, "元画像の高さ\u3000（画素数）");
    set(K::measureResultTitle, "測定結果（限界解像度）");
    set(K::measureExecute, "処理実行");
    set(K::measureHistory, "検出履歴");
    set(K::measureRegenerate, "再表示");
    set(K::measureInvert, "上下反転");
    set(K::measureMonitoring, "動作モニター");
    set(K::fileMenu, "ファイル");
    set(K::openMenu, "画像の読込");
    set(K::spacerMenu,  // 14 ideographic spaces
        "\u3000\u3000\u3000\u3000\u3000\u3000\u3000"
        "\u3000\u3000\u3000\u3000\u3000\u3000\u3000");
    set(K::trimCaption, "Picture Triming Window");
    set(K::trimExecute, "処理実行");
    set(K::trimNoData, " 未入力 ");
    set(K::trimAreaTitle, "切出範囲");
    set(K::trimWedgeTitle, "  くさびタイプ  （黒線数）");
    set(K::trimHeightTitle, "入力画像の高さ\u3000（垂直画素数）");
    set(K::labelX, "X");
    set(K::labelY, "Ｙ");
    set(K::progressCaption, "Now prosessing.");
    set(K::progressCancel, "Cancel");
    set(K::progressLoading, "読み込み中     Now loading");
    set(K::progressZero, "0 %");
    set(K::progressFull, "100 %");
    set(K::openMeasureFilter, "画像(*.bmp)|*.bmp");
    set(K::openTrimFilter, "画像(*.bmp, *.jpg)|*.bmp;*.jpg");
    set(K::openTitle, "画像ファイルを開く");
    set(K::saveTitle, "画像ファイルを保存");
    set(K::msgNotBmp, "正常なBMPファイルではありません。");
    set(K::msgCompressed, "圧縮ファイルは対象外です。");
    set(K::msgDepth, "フルカラーまたは８ビットグレースケール画像以外は対象外です");
    set(K::msgOpenAborted, "画像入力中止");
    set(K::msgJpegAborted, "JPEG画像がうまく読み込めず入力中止");
    set(K::msgPngAborted, "PNG画像がうまく読み込めず入力中止");
    set(K::msgTiffAborted, "TIFF画像がうまく読み込めず入力中止");
    set(K::msgRawAborted, "RAW画像がうまく読み込めず入力中止");
    set(K::msgHeifAborted, "HEIF画像がうまく読み込めず入力中止");
    set(K::msgUnknownPhoto, "開けるのはBMP、JPEG、PNG、TIFFの写真だけです");
    set(K::msgNotSaved, "保存されませんでした");
    set(K::msgNoSelection, "領域が選択されていません。");
    // The Japanese question above the English one, in one message box.
    set(K::msgSaveQuestion, "切出した画像を保存しますか？\rDo you want to save the trimed picture?");
    set(K::aborted, "中断終了");
    set(K::error, "エラー発生");
    set(K::msgIncapable, "測定不能（ノイズ過大か、またはくさび上部の白部が有りません。）");
    set(K::msgTooLow, "解像不足か、くさびのタイプが違っています。");
    set(K::msgWorkFolder, "作業フォルダーを安全に使用できません");
    set(K::msgCursorMissing, "カーソルのアイコンファイルを読み込めません");
    set(K::chartNotFound, "写真の中にチャートが見つかりません");
    set(K::chartNoteLeaves, "枠が写真からはみ出しています");
    set(K::chartNoteTilted, "くさびの太い端が2行を超えて傾いています");
    set(K::chartNoteUnconfirmed, "枠の中の線がこのくさびのものに見えません");
    set(K::chartNoteInverted, "切り出しを上下反転する必要があります");
    set(K::chartNoteCramped, "くさびの太い端の近くに別の印があります");
    set(K::chartShapeTooSmall, "画像が小さすぎて、読み取れるチャートを写せません。検索しませんでした");
    set(K::chartShapeTooWide, "画像がチャートの写真としては横に長すぎます。検索しませんでした");
    set(K::chartShapeTooTall, "画像が高さに比べて狭すぎて、チャートを写せません。検索しませんでした");
    set(K::chartHeadline, "チャートの高さ %1 px、フレーミング %2、回転 %3 度");
    set(K::chartNoteRecut, "ドラッグの切り出しがエラーで止まったため、くさびの軸に沿って切り出しました");
    set(K::chartNotMeasured, "測定なし");
    set(K::chartFindWedges, "くさびを探す");
    set(K::chartMeasureAll, "すべてのくさびを測定");
    set(K::chartResultsCaption, "チャートのくさび");
    set(K::chartSummary, "チャートの高さ %1 ピクセル、画面に占める割合 %2、回転 %3 度");
    set(K::chartColumnWedge, "くさび");
    set(K::chartColumnLines, "本数");
    set(K::chartColumnDirection, "方向");
    set(K::chartColumnValue, "値");
    set(K::chartColumnFlags, "注意");
    set(K::chartColumnNotes, "備考");
    set(K::chartCopy, "コピー");
    set(K::chartSaveCsv, "CSVで保存");
    set(K::chartCsvTitle, "くさびの値をCSVファイルに保存");
    set(K::chartCsvFilter, "CSVファイル(*.csv)|*.csv");
    set(K::chartCsvNotSaved, "CSVファイルは保存されていません");
    set(K::chartResultsStale, "この写真はもうトリミングウィンドウで開かれていません");
    set(K::chartNoteAxisCut, "くさびの軸に沿って切り出し");
    set(K::statusWaiting, "待機中");
    set(K::statusAcquiring, "画像データの取得中");
    set(K::statusAcquired, "画像データ取得終了");
    set(K::statusAnalyzing, "解像度判定処理中");
    set(K::statusMeasured, "処理終了");
    set(K::resultLinesUnit, " 本");
    // The number comes first: nothing stands before it.
    set(K::resultAllResolvedBefore, "");
    set(K::resultAllResolvedAfter, "本まで全て解像のため、撮影倍率を下げるかチャート変更必要｡ ");
    set(K::resultNoBottom, "くさびの下端が無く（全て解像）");
    set(K::resultBottomMissing, "\u3000くさびの下端が検出できず、\u3000");
    set(K::resultIncapable, "解像本数が測定できません。");
    set(K::dirSlant, "斜め45度");
    set(K::dirHorz, "  水平  ");
    set(K::dirVert, "  垂直  ");
    set(K::outcomeNone, "黒線無し");
    set(K::outcomeOne, "黒線は1本のみ");
    set(K::outcomeDone, "黒線検出完了");
    set(K::outcomeIncapable, "くさび検出不能");
    set(K::flagAliasing, "値が画像の標本化限界を超えています：数えた線は折り返しです");
    set(K::flagFraming, "くさびの長さが画像の高さと合いません：高さとくさびの両端を確かめてください");
    set(K::flagEarlyBottom, "くさびの下端が早すぎます：その下にも線の灰色が続いています");
    set(K::flagHeight, "画像の高さが正の整数ではありません");
    set(K::flagLoneMerge, "線が融合しているのは1行だけで、その前後の行では線がはっきり分かれています：限界は線の融合ではなく、線の間の小さな汚れかもしれません");
    set(K::flagRecovered, "限界行の下で、くさびの線が長い区間にわたって再び数えられます：限界は線の融合ではなく、印や傷によるものかもしれません");
    set(K::flagAgreement, "同じように選べる切り出しの半数未満しかこの値を示しません：値は枠の位置によって変わります");
    set(K::flagSiblings, "値がチャートの他のくさびと矛盾しています：同じ向きの他方のくさび、直交するくさび、または腕に対応する中央のくさび");
    set(K::chartOutOfRange, "値 %1 はこのくさびの範囲（%2～%3 LW/PH）から大きく外れています：値なし");
    set(K::chartNoteCleanBeside, "ボックスのどの切り出しからも値が得られないため、線の横の紙を白として、くさびの軸に沿って切り出しました");
    set(K::chartNoteShortPaper, "ボックスの切り出しの多くが一致する値を示さないため、その手前のJPEGのリンギングがくさびの上端と見なされないよう、ボックスの上端をくさびの線の7行手前にして切り出し直しました");
    set(K::chartNoteAveraged, "ボックスのどの切り出しからも（紙を白とした切り出しでも）値が得られないため、くさびの軸に沿って切り出し、行数の少ないチャートとして標本をブロックごとに平均しました");
    set(K::chartNoteAveragedDisagreed, "ボックスの切り出しの多くが一致する値を示さないため、くさびの軸に沿って切り出し、行数の少ないチャートとして標本をブロックごとに平均しました");
    set(K::chartNoteRecutFirstRow, "ドラッグの切り出しの最初の行にくさびの線が見えないため、くさびの軸に沿って切り出しました");
    set(K::chartColumnSpread, "ばらつき");
    set(K::chartLowerBound, "≥ %1");
    set(K::chartSpread, "%1～%2（%4 個の切り出しのうち %3 個）");
    set(K::chartFlagsNote, "フラグ：%1");
    set(K::evidenceCaption, "測定の根拠");
    set(K::saveEvidenceMenu, "根拠を保存...");
    set(K::saveEvidenceTitle, "測定の根拠を保存");
    set(K::saveEvidenceFilter, "根拠(*.png)|*.png");
    set(K::plotRow, "行");
    set(K::plotLineCount, "線数");
    set(K::plotContrast, "コントラスト");
    set(K::plotFrequency, "LW/PH");
    set(K::plotWedgeTop, "くさび上端");
    set(K::plotLimitRow, "限界行");
    set(K::plotWedgeBottom, "くさび下端");
    set(K::plotNoValue, "値なし");
    set(K::statusProvenance, "トリミング記録から設定を読込");
    set(K::noteHeightNeeded, "元画像の高さを入力してください");
    set(K::noteProvenanceCorrupt, "トリミング記録が読めないため無視しました");
    set(K::recentMenu, "最近の写真");
    set(K::selectionMenu, "選択範囲...");
    set(K::selectionTitle, "選択範囲");
    set(K::selectionFirstCorner, "始点");
    set(K::selectionOppositeCorner, "対角点");
    set(K::selectionUnit, "角の位置（画素）");
    set(K::helpTitle, "測定の手順");
    set(K::helpSteps,
        "1. Trimを押し、ファイル > 画像の読込（Ctrl+O）でチャートの写真を開きます。写真を切出しウィンドウに"
        "ドロップしても開けます。\r"
        "2. 測るくさびの方向（水平・垂直 または 斜め45度）とくさびタイプ（黒線数 5 または 9）を選びます。\r"
        "3. マウスでくさびを囲むようにドラッグします。ファイル > 選択範囲... で枠の角の位置を数値で確認・入力"
        "できます。枠をダブルクリックしても同じです。\r"
        "4. 処理実行を押すと、くさびが切り出され、線が上から下へ向くように回転されて測定ウィンドウに渡されます。\r"
        "5. 測定ウィンドウで処理実行（またはEnter）を押すと、測定結果に限界解像度が本数で表示されます。\r"
        "6. 検出履歴で検出した線の端を表示し、再表示で画像を描き直します。\r"
        "Escで実行中の処理を中断します（Cancelと同じ）。");
    set(K::statusPosition, "位置");
    set(K::statusGrey, "濃度");
    set(K::statusRed, "R");
    set(K::statusGreen, "G");
    set(K::statusBlue, "B");
    set(K::statusZoom, "倍率");
    set(K::quitMenu, "終了");
    set(K::chartColumnPhotograph, "写真");
    set(K::chartPhotographLine, "写真: %1");
    set(K::detailReason, "理由: %1");
    set(K::evidenceHeading, "%1   %2   %3本   %4   高さ %5   %6   Lumik %7");
    set(K::sessionSaveMenu, "セッションを保存...");
    set(K::sessionOpenMenu, "セッションを開く...");
    set(K::sessionSaveTitle, "セッションを保存");
    set(K::sessionOpenTitle, "セッションを開く");
    set(K::sessionFilter, "Lumikセッション(*.lumik)|*.lumik");
    set(K::sessionUnreadable, "このファイルはLumikのセッションではありません");
    set(K::sessionPhotographMissing, "このセッションの写真が見つかりません。保存された結果を読み取り専用で表示します");
    set(K::sessionPhotographChanged, "このセッションの写真は保存後に変更されています。保存された結果を読み取り専用で表示します");
    set(K::sessionReadOnly, "保存された結果（読み取り専用）");
    // The lens test's report: lumik chart --report and lumik report --merge.
    set(K::reportProgress, "写真 %1 / %2 を読んでいます: %3");
    set(K::reportNotAFolder, "%1 はファイルです。レポートのフォルダーではありません");
    set(K::reportNotWritten, "レポートを %1 に書けませんでした: %2");
    set(K::reportMalformed, "%1 は lumik chart のレポートではありません: %2");
    set(K::reportNoPhotograph, "%1 には写真がありません");
    set(K::reportTitle, "レンズテスト");
    set(K::reportCount, "写真 %1 枚");
    set(K::reportSummary, "一覧");
    set(K::reportPlots, "グラフ");
    set(K::reportPhotographs, "写真");
    set(K::reportEnlarge, "写真をクリックすると実寸で表示し、もう一度クリックすると閉じます");
    set(K::reportPlotAperture, "%1 と絞り値");
    set(K::reportPlotAxes, "垂直と水平");
    set(K::reportPlotCorners, "中央と周辺");
    set(K::reportNoAperture, "絞り値を記録した写真がありません");
    set(K::reportNoCorners, "周辺の腕は読まれていません（lumik chart --arms で読みます）");
    set(K::reportNoPairs, "垂直と水平の両方の値を持つ写真がありません");
    set(K::reportUnnamedLens, "レンズ名なし");
    set(K::reportFlaggedPoint, "白抜きの点: フラグ付きの値（点を指すとフラグを表示）");
    set(K::reportColumnCamera, "カメラ");
    set(K::reportColumnLens, "レンズ");
    set(K::reportColumnFocalLength, "焦点距離（mm）");
    set(K::reportColumnAperture, "絞り値（F）");
    set(K::reportColumnIso, "ISO感度");
    set(K::reportColumnExposure, "露出時間（秒）");
    set(K::reportColumnDate, "撮影日時");
    set(K::reportColumnChartHeight, "チャートの高さ（px）");
    set(K::reportColumnFraming, "フレーミング");
    set(K::reportColumnWedgeValue, "%1 値");
    set(K::reportColumnWedgeFlags, "%1 フラグ");
    set(K::reportColumnCentreMean, "中央の平均");
    set(K::reportColumnCornersMean, "周辺の平均");
    set(K::reportAxisAperture, "絞り値（F）");
    set(K::reportAxisValue, "LW/PH");
    set(K::reportAxisHorizontal, "水平（LW/PH）");
    set(K::reportAxisVertical, "垂直（LW/PH）");
    set(K::reportAxisCentre, "中央の平均（LW/PH）");
    set(K::reportAxisCorners, "周辺の平均（LW/PH）");
    set(K::seriesOpenMenu, "シリーズを開く...");
    set(K::seriesOpenTitle, "シリーズの写真、またはフォルダを一つ選んでください");
    set(K::seriesSaveReportMenu, "レポートを保存...");
    set(K::seriesSaveReport, "レポートを保存");
    set(K::seriesSaveReportTitle, "レポートを保存（report.csv と report.json を同じフォルダに保存します）");
    set(K::seriesReportFilter, "レポート(*.html)|*.html");
    set(K::seriesReportNotSaved, "レポートは保存されていません");
    set(K::seriesNotRead, "次の写真は読めませんでした:");
    set(K::seriesNothingRead, "シリーズの写真を一枚も読めませんでした");
    set(K::seriesPlotsTab, "グラフ");
    // The blanks in front belong to the item's text, so code that compares an item must use the
    // same characters. The two entries are not padded alike: the 5 follows two ordinary spaces,
    // the 9 a single ideographic one. The shift of Combo1 on Form1 below adds 150 twips of width
    // for this second entry, so a change of the padding here concerns that shift too.
    c.wedgeItems = {"  5", "\u30009"};  // the 9 stands after an ideographic space
    // Repeats the first wedge item character for character, with both blanks. A bare "5" would be
    // a different text and equal to neither item.
    c.wedgeInitial = "  5";
    // The order counts: the accuracy tool takes the first entry of a catalogue's list as the
    // direction text of a wedge that is not slanted, and the dirSlant text for a slanted one. Here
    // the second entry has the same characters as K::dirSlant above, so change the two together.
    c.directionItems = {"水平・垂直", "斜め45度"};
    // Equal to the first direction item. When that item is reworded, this line has to follow, or
    // the initial text is no longer one of the list's entries.
    c.directionInitial = "水平・垂直";
    // The heights fall from 1820 to 480, and their blanks are part of the texts. Four-digit
    // heights have one blank in front and three-digit heights two. The 1680 entry alone has a
    // blank behind it as well.
    c.heightItems = {" 1820", " 1680 ", " 1536", " 1440", " 1368", " 1312", " 1200",
                     " 1024", "  960", "  864", "  800", "  768", "  600", "  480"};
    // Has the trailing blank of the second height item. Without it the text would be " 1680",
    // which an exact comparison finds nowhere in the list.
    c.heightInitial = " 1680 ";

    // Japanese faces where the English windows name Arial or Arial Narrow; the controls on Arial 9
    // take the system's default font. Where a face is missing, the IPA face of the same kind stands
    // in: Gothic for Gothic, Mincho for Mincho, proportional for proportional. They keep the named
    // faces' line height of about one em, which the windows' label heights and the six-line title
    // panel are made for (a face with a taller line, such as Noto Sans CJK, cuts the title's last line).
    using F = FontRole;
    // Stores one role's face and works out the substitute from the family, so the calls below need
    // not name it. A family outside the four compared here leaves the substitute empty, as happens
    // for the controls on the system's default font. Mind the order of size, bold and italic:
    // numbers and bools convert into one another in a call, so swapped arguments would still
    // compile. FontRole and MessageKey share names such as measureExecute; the aliases F and K
    // keep the two apart.
    auto font = [&c](FontRole role, std::string_view family, double points, bool bold, bool italic = false) {
        std::string_view substitute;
        // string_view compares the characters, not the addresses, so the family must be spelled
        // exactly as here, with full-width letters and the blank between the words. A name typed
        // with ordinary Latin letters would match no branch and get no substitute, without an
        // error.
        if (family == "ＭＳ Ｐゴシック") {
            substitute = "IPAPGothic";
        } else if (family == "ＭＳ ゴシック") {
            substitute = "IPAGothic";
        } else if (family == "ＭＳ Ｐ明朝") {
            substitute = "IPAPMincho";
        } else if (family == "ＭＳ 明朝") {
            substitute = "IPAMincho";
        }
        c.fonts[static_cast<std::size_t>(role)] = FontChoice{family, points, bold, italic, substitute};
    };
    // These four constants repeat the literals that the font lambda compares with. Change a
    // spelling in both places, otherwise the roles that use the constant lose their IPA face.
    constexpr std::string_view pGothic = "ＭＳ Ｐゴシック";
    constexpr std::string_view gothic = "ＭＳ ゴシック";
    constexpr std::string_view pMincho = "ＭＳ Ｐ明朝";
    constexpr std::string_view mincho = "ＭＳ 明朝";
    constexpr std::string_view systemDefault = "";
    // The sizes from here on are multiples of 0.75 point, which makes whole pixels at 96 dpi,
    // where a point is 96/72 pixel: 36 points are 48 pixels, 20.25 are 27 and 9.75 are 13. A size
    // such as 10 points would come to 13.33 pixels.
    font(F::mainTitleUpper, pGothic, 36, true);
    // The fifth argument makes the face italic. This role and progressLoading pass it; the other
    // calls leave it out and take the default, upright.
    font(F::mainTitleLower, pGothic, 20.25, true, true);
    font(F::mainWindow, systemDefault, 9, false);
    // At this size an em is 15.75 points, or 315 twips at 20 twips to the point. The ideographic
    // space in front of the 9 takes up that much of the list's width before the digit begins, so a
    // larger size needs a wider control.
    font(F::measureWedgeList, pGothic, 15.75, true);
    font(F::measureDirectionList, pMincho, 9.75, true);
    // A fixed-width face, unlike the proportional one of the direction list above. In it the
    // blanks in front of the heights line up the digits: " 1024" and "  960" both fill five cells.
    // A proportional face gives no such guarantee.
    font(F::measureHeightList, mincho, 9.75, true);
    // Same face, size and weight as trimExecute below. The texts of the two execute keys are also
    // the same, so a change to one call alone makes the two windows show the same caption
    // differently.
    font(F::measureExecute, mincho, 14.25, true);
    font(F::measureWedgeTitle, pGothic, 11.25, true);
    font(F::measureTitles, pGothic, 11.25, true);
    font(F::measureHeightTitle, pGothic, 9.75, true);
    font(F::measureSmallTitles, pGothic, 8.25, false);
    font(F::measureWindow, systemDefault, 9, false);
    font(F::measureSmallControls, systemDefault, 9, false);
    font(F::measureRegenerate, systemDefault, 9, false);
    font(F::trimWedgeList, pGothic, 12, true);
    font(F::trimDirectionList, pMincho, 11.25, true);
    font(F::trimExecute, mincho, 14.25, true);
    font(F::trimHeight, pGothic, 12, true);
    font(F::trimWedgeTitle, pGothic, 9.75, false);
    font(F::trimTitles, pGothic, 9.75, false);
    font(F::trimSelectionSize, pGothic, 9.75, false);
    font(F::trimFileNameTitle, pGothic, 8.25, false);
    font(F::trimWindow, systemDefault, 9, false);
    font(F::trimSmallLabels, systemDefault, 9, false);
    font(F::trimHeightTitle, systemDefault, 9, false);
    font(F::progressWindow, gothic, 9.75, false);
    font(F::progressLoading, gothic, 9.75, true, true);
    // The last role set here. Nothing in this function checks that each FontRole has been given a
    // face, so a new role needs its own call in this block.
    font(F::progressSmall, pGothic, 9, true);

    // Controls placed apart from the English windows so that the Japanese captions fit (twips: left,
    // top, width, height added). The two-part titles wrap at their blanks into two lines.
    c.shifts = {
        {"Form1", "Label3", 0, -45, 0, 90},    // くさびタイプ / （黒線数）
        {"Form1", "Label4", 0, -15, 0, 30},    // the ideographs stand taller than Arial's capitals
        {"Form1", "Label5", 0, -30, 0, 60},    // 元画像の高さ / （画素数）
        {"Form1", "Label9", 0, -15, 0, 30},
        {"Form1", "Label8", 0, -60, 0, 30},    // 動作モニター stands clear above the status box
        {"Form1", "Combo1", 0, 0, 150, 0},     // "　9": the ideographic space is a full em wide
        {"Form1", "Label10", 0, 0, 0, 120},    // the 24-point result with the Japanese face's taller line
        {"Form3", "Label3", -240, -90, 120, 120},  // くさびタイプ / （黒線数）, clear of Combo1 and Combo2
        {"Form3", "Label2", -60, 0, 0, 0},     // "X" clear of the Label7 box beside it
        {"Form4", "Label3", 0, -30, 0, 60},    // 読み込み中 / Now loading
    };
    // Returned by value. The lambdas set and font hold a reference to this local object, so they
    // must not be kept for use after this point.
    return c;
}

}  // namespace

// Returns the same const object on each call, so a caller can hold the reference instead of
// copying the table. It stays valid until static objects are destroyed at the program's end. The
// builder above sits in the unnamed namespace and cannot be called from other files, which leaves
// this function as the way to the table.
const Catalogue& japaneseCatalogue() {
    // Initialised on the first call, and just once even if several threads arrive together: the
    // language makes the others wait until makeJapanese has finished. Because it is built on
    // demand, a static object in another file can ask for the table during start-up without
    // depending on the order in which files are initialised. makeJapanese must not call this
    // function, since entering the initialisation again from within itself is undefined behaviour.
    static const Catalogue catalogue = makeJapanese();
    return catalogue;
}

}  // namespace lumik
