<map version="freeplane 1.12.1">
  <node TEXT="Third root" ID="ID_root3" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="top_or_left">
    <hook NAME="MapStyle">
      <properties edgeColorConfiguration="#123456,#654321" auto_compact_layout="true" show_note_icons="false" show_icons="HIDE" show_tags="HIDE" fit_to_viewport="true"/>
    </hook>
    <corvane DATA="{&quot;map&quot;:{&quot;v&quot;:1,&quot;mapId&quot;:&quot;m1&quot;,&quot;sheetCount&quot;:3,&quot;sheetOrder&quot;:1,&quot;title&quot;:&quot;Plan&quot;,&quot;sheetTitle&quot;:&quot;Third&quot;,&quot;sourceFormat&quot;:&quot;xmind&quot;,&quot;createdAt&quot;:1600000000000,&quot;modifiedAt&quot;:1700000100999,&quot;boundaries&quot;:[],&quot;namedStyles&quot;:[{&quot;name&quot;:&quot;Important&quot;,&quot;style&quot;:{&quot;shape&quot;:&quot;fork&quot;,&quot;color&quot;:&quot;#CC0000&quot;,&quot;borderDash&quot;:&quot;solid&quot;,&quot;borderWidthLikeEdge&quot;:false,&quot;borderColorLikeEdge&quot;:false,&quot;borderDashLikeEdge&quot;:false,&quot;bold&quot;:true,&quot;italic&quot;:false,&quot;strikethrough&quot;:false,&quot;underline&quot;:false,&quot;textAlign&quot;:&quot;left&quot;,&quot;uniformShape&quot;:false}},{&quot;name&quot;:&quot;Quiet&quot;,&quot;style&quot;:{&quot;shape&quot;:&quot;fork&quot;,&quot;borderDash&quot;:&quot;solid&quot;,&quot;borderWidthLikeEdge&quot;:false,&quot;borderColorLikeEdge&quot;:false,&quot;borderDashLikeEdge&quot;:false,&quot;bold&quot;:false,&quot;italic&quot;:false,&quot;strikethrough&quot;:false,&quot;underline&quot;:false,&quot;textAlign&quot;:&quot;left&quot;,&quot;uniformShape&quot;:false}}]}}"/>
    <node TEXT="Multi&#xA;line" ID="ID_c3" CREATED="1700000000000" MODIFIED="1700000060123" POSITION="bottom_or_right"/>
  </node>
</map>
