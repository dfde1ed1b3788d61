<map version="freeplane 1.12.1">
  <node TEXT="Plan" ID="ID_root1" CREATED="1700000000000" MODIFIED="1700000060123">
    <hook NAME="MapStyle">
      <properties edgeColorConfiguration="#123456,#654321" auto_compact_layout="true" show_note_icons="false" show_icons="HIDE" show_tags="HIDE" fit_to_viewport="true"/>
    </hook>
    <corvane DATA="{&quot;map&quot;:{&quot;v&quot;:1,&quot;mapId&quot;:&quot;m1&quot;,&quot;sheetCount&quot;:3,&quot;sheetOrder&quot;:2,&quot;title&quot;:&quot;Plan&quot;,&quot;sheetTitle&quot;:&quot;First&quot;,&quot;sourceFormat&quot;:&quot;xmind&quot;,&quot;createdAt&quot;:1600000000000,&quot;modifiedAt&quot;:1700000100999,&quot;boundaries&quot;:[{&quot;nodeIds&quot;:[&quot;ID_n3&quot;,&quot;ID_n4&quot;],&quot;title&quot;:&quot;Group&quot;,&quot;style&quot;:{&quot;shape&quot;:&quot;fork&quot;,&quot;backgroundColor&quot;:&quot;#EEEEEE&quot;,&quot;borderDash&quot;:&quot;solid&quot;,&quot;borderWidthLikeEdge&quot;:false,&quot;borderColorLikeEdge&quot;:false,&quot;borderDashLikeEdge&quot;:false,&quot;bold&quot;:false,&quot;italic&quot;:false,&quot;strikethrough&quot;:false,&quot;underline&quot;:false,&quot;textAlign&quot;:&quot;left&quot;,&quot;uniformShape&quot;:false}}],&quot;namedStyles&quot;:[{&quot;name&quot;:&quot;Important&quot;,&quot;style&quot;:{&quot;shape&quot;:&quot;fork&quot;,&quot;color&quot;:&quot;#CC0000&quot;,&quot;borderDash&quot;:&quot;solid&quot;,&quot;borderWidthLikeEdge&quot;:false,&quot;borderColorLikeEdge&quot;:false,&quot;borderDashLikeEdge&quot;:false,&quot;bold&quot;:true,&quot;italic&quot;:false,&quot;strikethrough&quot;:false,&quot;underline&quot;:false,&quot;textAlign&quot;:&quot;left&quot;,&quot;uniformShape&quot;:false}},{&quot;name&quot;:&quot;Quiet&quot;,&quot;style&quot;:{&quot;shape&quot;:&quot;fork&quot;,&quot;borderDash&quot;:&quot;solid&quot;,&quot;borderWidthLikeEdge&quot;:false,&quot;borderColorLikeEdge&quot;:false,&quot;borderDashLikeEdge&quot;:false,&quot;bold&quot;:false,&quot;italic&quot;:false,&quot;strikethrough&quot;:false,&quot;underline&quot;:false,&quot;textAlign&quot;:&quot;left&quot;,&quot;uniformShape&quot;:false}}]}}"/>
    <node TEXT=" Lead" ID="ID_n_1" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="top_or_left" FOLDED="true" LINK="#ID_n_2" COLOR="#112233" BACKGROUND_COLOR="#FFEEDD" STYLE="oval" BORDER_WIDTH="2.5 px" BORDER_WIDTH_LIKE_EDGE="true" BORDER_COLOR="#445566" BORDER_COLOR_LIKE_EDGE="false" BORDER_DASH="DASHES" BORDER_DASH_LIKE_EDGE="true" TEXT_ALIGN="CENTER" MAX_WIDTH="300 pt" MIN_WIDTH="40.25 pt" UNIFORM_SHAPE="true" VGAP_QUANTITY="3 pt" SHAPE_HORIZONTAL_MARGIN="4.5 pt" SHAPE_VERTICAL_MARGIN="2 pt" ICON_SIZE="16 pt" TAGS="urgent&#xA;q1">
      <font NAME="Noto Sans" SIZE="12.5" BOLD="true" ITALIC="true" STRIKETHROUGH="true" UNDERLINED="true"/>
      <edge STYLE="linear" COLOR="#808080" WIDTH="1.5" DASH="DASHES"/>
      <cloud COLOR="#EEEEFF" SHAPE="ARC"/>
      <icon BUILTIN="idea"/>
      <attribute NAME="owner" VALUE="Ann &amp; Bob"/>
      <attribute NAME="cvx.analysisKey" VALUE="src/a.cpp"/>
      <richcontent TYPE="DETAILS"><html><body><p>A detail</p></body></html></richcontent>
      <richcontent TYPE="NOTE"><html><body>first<br/>second</body></html></richcontent>
      <arrowlink DESTINATION="ID_n_2" MIDDLE_LABEL="depends &quot;on&quot;" SHAPE="CUBIC_CURVE" COLOR="#FF0000" WIDTH="2" TRANSPARENCY="128" DASH="7 7" STARTARROW="DEFAULT" ENDARROW="DEFAULT" FONT_SIZE="9.5" FONT_FAMILY="Serif"/>
      <arrowlink DESTINATION="ID_n3" SHAPE="LINE" TRANSPARENCY="255" DASH="2 7" STARTARROW="NONE" ENDARROW="DEFAULT"/>
      <corvane DATA="{&quot;text&quot;:&quot; Lead&quot;,&quot;x&quot;:-120.5,&quot;y&quot;:48.0,&quot;manual&quot;:true,&quot;type&quot;:&quot;callout&quot;,&quot;task&quot;:{&quot;priority&quot;:2,&quot;progress&quot;:50,&quot;assignee&quot;:&quot;ann&quot;,&quot;dueDate&quot;:&quot;2023-11-15T22:13:20.000Z&quot;},&quot;styleRef&quot;:&quot;styles.topic&quot;,&quot;icons&quot;:[&quot;idea&quot;,&quot;rocket&quot;],&quot;note&quot;:&quot;first&lt;br&gt;second&quot;,&quot;arrows&quot;:[{&quot;i&quot;:0,&quot;s&quot;:&quot;circle&quot;,&quot;e&quot;:&quot;defaultArrow&quot;},{&quot;i&quot;:1,&quot;s&quot;:&quot;none&quot;,&quot;e&quot;:&quot;square&quot;}]}"/>
    </node>
    <node TEXT="Summary" ID="ID_n_2" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="bottom_or_right" LINK="https://example.org/?a=1&amp;b=2" STYLE="bubble" BORDER_DASH="DISTANT_DOTS" BORDER_DASH_LIKE_EDGE="false" TEXT_ALIGN="RIGHT">
      <edge STYLE="bezier" DASH="DISTANT_DOTS"/>
      <cloud SHAPE="ROUND_RECT"/>
      <icon BUILTIN="neutral"/>
      <icon BUILTIN="full-9"/>
      <hook NAME="ExternalObject" URI="images/cover.png"/>
      <richcontent TYPE="DETAILS"><html><head><title>T</title></head><body><p>Doc</p></body></html></richcontent>
      <corvane DATA="{&quot;shape&quot;:&quot;bubble&quot;,&quot;type&quot;:&quot;summary&quot;,&quot;summaryOf&quot;:[&quot;ID_n_1&quot;],&quot;note&quot;:&quot;   &quot;}"/>
    </node>
    <node TEXT="Rounded" ID="ID_n3" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="bottom_or_right" STYLE="bubble" BORDER_DASH="CLOSE_DOTS" BORDER_DASH_LIKE_EDGE="false">
      <edge STYLE="sharp_linear" WIDTH="3" DASH="CLOSE_DOTS"/>
      <cloud COLOR="#000000" SHAPE="RECT"/>
      <richcontent TYPE="NOTE"><html><body><p>One <b>well-formed</b> paragraph</p></body></html></richcontent>
      <arrowlink DESTINATION="ID_n4" SHAPE="LINEAR_PATH" TRANSPARENCY="255" DASH="3 3" STARTARROW="NONE" ENDARROW="NONE"/>
      <corvane DATA="{&quot;type&quot;:&quot;floating&quot;}"/>
      <node TEXT="Diamond" ID="ID_n4" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="bottom_or_right" LINK="node:root2" STYLE="narrow_hexagon">
        <edge STYLE="hide_edge"/>
        <cloud SHAPE="STAR"/>
      </node>
      <node TEXT="Slanted" ID="ID_n5" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="bottom_or_right" STYLE="rectangle">
        <corvane DATA="{&quot;shape&quot;:&quot;parallelogram&quot;}"/>
      </node>
      <node TEXT="Six sides" ID="ID_n6" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="bottom_or_right" STYLE="wide_hexagon">
        <icon BUILTIN="button_ok"/>
        <icon BUILTIN="messagebox_warning"/>
        <icon BUILTIN="help"/>
        <icon BUILTIN="flag"/>
        <icon BUILTIN="forward"/>
        <icon BUILTIN="button_cancel"/>
        <icon BUILTIN="bookmark"/>
        <icon BUILTIN="positive"/>
        <icon BUILTIN="star"/>
        <icon BUILTIN="important"/>
        <icon BUILTIN="coffee"/>
      </node>
      <node TEXT="Callout" ID="ID_n7" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="bottom_or_right" STYLE="bubble">
        <icon BUILTIN="full-1"/>
        <icon BUILTIN="full-2"/>
        <icon BUILTIN="full-3"/>
        <icon BUILTIN="full-4"/>
        <icon BUILTIN="full-5"/>
        <icon BUILTIN="full-6"/>
        <icon BUILTIN="full-7"/>
        <icon BUILTIN="full-8"/>
        <corvane DATA="{&quot;shape&quot;:&quot;callout&quot;}"/>
      </node>
    </node>
  </node>
</map>
