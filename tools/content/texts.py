"""The localisation table (Localization/Terms.json): every term the game looks up, in every language."""
from hl.out import write_json
from texts_more import MORE, MORE_LANGUAGES

# name, code, font (resource path without extension), name in its own script
LANGUAGES = [
    ("English", "en", "Fonts/Default", "English"),
    ("Korean", "ko", "Fonts/NotoSansCJKkr-Bold", "한국어"),
    ("Japanese", "ja", "Fonts/NotoSansCJKjp-Bold", "日本語"),
    ("Chinese", "zh-CN", "Fonts/NotoSansCJKsc-Bold", "简体中文"),
    ("Spanish", "es", "Fonts/Default", "Español"),
    ("French", "fr", "Fonts/Default", "Français"),
    ("German", "de", "Fonts/Default", "Deutsch"),
    ("Portuguese", "pt", "Fonts/Default", "Português"),
]

# term: (English, Korean, Japanese, Chinese, Spanish, French, German, Portuguese)
TERMS = {
    # purchases (dialog titles and messages)
    "IAP/Failed": ("Purchase failed", "구매 실패", "購入に失敗しました", "购买失败", "Compra fallida", "Échec de l'achat", "Kauf fehlgeschlagen", "Falha na compra"),
    "IAP/Unknown Issue": ("Something went wrong. Please try again.", "문제가 발생했어요. 다시 시도해 주세요.", "問題が発生しました。もう一度お試しください。", "出了点问题，请重试。", "Algo salió mal. Inténtalo de nuevo.", "Un problème est survenu. Réessaie.", "Etwas ist schiefgelaufen. Bitte versuch es noch einmal.", "Algo deu errado. Tente novamente."),
    "IAP/Try Later": ("The purchase did not go through. You can try again later.", "구매가 완료되지 않았어요. 나중에 다시 시도할 수 있어요.", "購入は完了しませんでした。後でもう一度お試しいただけます。", "购买未完成。你可以稍后再试。", "La compra no se completó. Puedes intentarlo más tarde.", "L'achat n'a pas abouti. Tu peux réessayer plus tard.", "Der Kauf wurde nicht abgeschlossen. Du kannst es später noch einmal versuchen.", "A compra não foi concluída. Você pode tentar mais tarde."),
    "IAP/Already Purchased": ("Already purchased", "이미 구매했어요", "購入済みです", "已购买", "Ya comprado", "Déjà acheté", "Bereits gekauft", "Já comprado"),
    "IAP/Remove Ads": ("Ads are already removed. Enjoy!", "광고가 이미 제거되었어요. 즐겁게 플레이하세요!", "広告はすでに削除されています。お楽しみください！", "广告已移除，尽情享受吧！", "Los anuncios ya están eliminados. ¡Disfruta!", "Les pubs sont déjà supprimées. Amuse-toi bien !", "Die Werbung ist bereits entfernt. Viel Spaß!", "Os anúncios já foram removidos. Divirta-se!"),
    "IAP/Restore Purchases": ("Restore purchases", "구매 복원", "購入の復元", "恢复购买", "Restaurar compras", "Restaurer les achats", "Käufe wiederherstellen", "Restaurar compras"),
    "IAP/Failed Restore Purchases": ("Nothing to restore, or the store could not be reached.", "복원할 구매가 없거나 스토어에 연결할 수 없어요.", "復元する購入がないか、ストアに接続できませんでした。", "没有可恢复的购买，或无法连接商店。", "No hay nada que restaurar o no se pudo conectar con la tienda.", "Rien à restaurer, ou la boutique est injoignable.", "Nichts wiederherzustellen oder der Store ist nicht erreichbar.", "Nada para restaurar ou não foi possível acessar a loja."),
    # saving (dialog title and message when a store cannot be opened, read or written)
    "Save/Unavailable": ("Can't save progress", "저장할 수 없어요", "保存できません", "无法保存进度", "No se puede guardar", "Sauvegarde impossible", "Speichern nicht möglich", "Não foi possível salvar"),
    "Save/Unavailable Message": ("The device may be full or the data folder is read-only. Progress made now will not be kept; your saved progress is safe.", "기기 공간이 부족하거나 데이터 폴더에 쓸 수 없어요. 지금의 진행은 저장되지 않지만, 저장된 기록은 안전해요.", "端末の空き容量がないか、データフォルダーに書き込めません。今の進行は保存されませんが、保存済みの記録は安全です。", "设备空间可能已满，或数据文件夹无法写入。现在的进度不会保存，但已保存的记录是安全的。", "El dispositivo puede estar lleno o la carpeta de datos no admite escritura. Lo que hagas ahora no se guardará; lo guardado está a salvo.", "L'appareil est peut-être plein ou le dossier de données est protégé. Ta partie actuelle ne sera pas gardée ; ta sauvegarde est intacte.", "Das Gerät ist voll oder der Datenordner schreibgeschützt. Neuer Fortschritt wird nicht gespeichert; Gespeichertes bleibt erhalten.", "O aparelho pode estar cheio ou a pasta de dados não aceita gravação. O progresso de agora não será salvo; o que já foi salvo está seguro."),
    # reminders
    "Daily Reward Noti Title": ("Your reward is ready!", "보상이 준비됐어요!", "報酬の準備ができました！", "奖励已准备好！", "¡Tu recompensa está lista!", "Ta récompense est prête !", "Deine Belohnung ist bereit!", "Sua recompensa está pronta!"),
    "Daily Reward Noti Body": ("Come back to Hop Lark and collect your free coins.", "Hop Lark에 돌아와서 무료 코인을 받아 가세요.", "Hop Larkに戻って無料コインを受け取ろう。", "回到 Hop Lark 领取免费金币吧。", "Vuelve a Hop Lark y recoge tus monedas gratis.", "Reviens sur Hop Lark récupérer tes pièces gratuites.", "Komm zurück zu Hop Lark und hol dir deine Gratismünzen.", "Volte ao Hop Lark e pegue suas moedas grátis."),
    # daily challenges, one per kind
    "Daily Challenge ScoreDailyTotal": ("Score points in total today", "오늘 누적 점수 달성하기", "今日の合計スコアを稼ごう", "今日累计得分", "Suma puntos en total hoy", "Marque des points au total aujourd'hui", "Sammle heute insgesamt Punkte", "Some pontos no total hoje"),
    "Daily Challenge ScoreDailyBest": ("Reach this score in one run", "한 번에 이 점수 달성하기", "1回のプレイでこのスコアに到達", "单局达到此分数", "Alcanza esta puntuación en una partida", "Atteins ce score en une partie", "Erreiche diese Punktzahl in einem Lauf", "Alcance esta pontuação em uma partida"),
    "Daily Challenge CoinPlayTotal": ("Collect coins in one play", "한 판에 코인 모으기", "1回のプレイでコインを集めよう", "单局收集金币", "Recoge monedas en una partida", "Ramasse des pièces en une partie", "Sammle Münzen in einem Spiel", "Colete moedas em uma partida"),
    "Daily Challenge ContinueDailyTotal": ("Continue your runs today", "오늘 이어하기 사용하기", "今日コンティニューしよう", "今日继续游戏", "Continúa tus partidas hoy", "Continue tes parties aujourd'hui", "Setze heute deine Läufe fort", "Continue suas partidas hoje"),
    "Daily Challenge JumpDailyTotal": ("Jump many times today", "오늘 점프하기", "今日ジャンプしよう", "今日跳跃次数", "Salta muchas veces hoy", "Saute plein de fois aujourd'hui", "Spring heute ganz oft", "Pule muitas vezes hoje"),
    # cross promotion
    "CrossPromo/Veltrip Title": ("Veltrip", "Veltrip", "Veltrip", "Veltrip", "Veltrip", "Veltrip", "Veltrip", "Veltrip"),
    "CrossPromo/Veltrip Desc": ("Race your bike down endless hills!", "끝없는 언덕을 자전거로 질주하세요!", "果てしない坂を自転車で駆け下りよう！", "骑车冲下无尽的山坡！", "¡Baja en bici por colinas sin fin!", "Dévale des collines sans fin à vélo !", "Rase mit dem Rad endlose Hügel hinab!", "Desça colinas sem fim de bicicleta!"),
    "CrossPromo/Orbanet Title": ("Orbanet", "Orbanet", "Orbanet", "Orbanet", "Orbanet", "Orbanet", "Orbanet", "Orbanet"),
    "CrossPromo/Orbanet Desc": ("Hop from planet to planet in space!", "우주에서 행성 사이를 뛰어다니세요!", "宇宙で惑星から惑星へジャンプ！", "在太空中跳跃于行星之间！", "¡Salta de planeta en planeta!", "Saute de planète en planète !", "Hüpf von Planet zu Planet!", "Pule de planeta em planeta!"),
    "CrossPromo/Cindral Title": ("Cindral", "Cindral", "Cindral", "Cindral", "Cindral", "Cindral", "Cindral", "Cindral"),
    "CrossPromo/Cindral Desc": ("Fly a tiny dragon through fiery caves!", "작은 드래곤과 불타는 동굴을 날아 보세요!", "小さなドラゴンで炎の洞窟を飛び抜けよう！", "驾驭小龙穿越火焰洞穴！", "¡Vuela con un dragoncito por cuevas de fuego!", "Pilote un petit dragon dans des grottes de feu !", "Flieg mit einem kleinen Drachen durch Feuerhöhlen!", "Voe com um dragãozinho por cavernas de fogo!"),
    # home
    "UI/Play": ("Play", "플레이", "プレイ", "开始", "Jugar", "Jouer", "Spielen", "Jogar"),
    "UI/Tap To Play": ("Tap to play", "탭하여 시작", "タップでスタート", "点击开始", "Toca para jugar", "Touche pour jouer", "Tippen zum Spielen", "Toque para jogar"),
    "UI/Mode Left Right": ("Left & Right", "좌우 조작", "左右タップ", "左右操作", "Izquierda y derecha", "Gauche et droite", "Links & rechts", "Esquerda e direita"),
    "UI/Mode One Tap": ("One Tap", "원탭", "ワンタップ", "单击模式", "Un toque", "Une touche", "Ein Tipp", "Um toque"),
    "UI/Difficulty": ("Difficulty", "난이도", "難易度", "难度", "Dificultad", "Difficulté", "Schwierigkeit", "Dificuldade"),
    "UI/Score Multiplier": ("Score bonus", "점수 배율", "スコア倍率", "得分倍率", "Bonus de puntos", "Bonus de score", "Punktebonus", "Bônus de pontos"),
    "UI/Level": ("Level", "레벨", "レベル", "等级", "Nivel", "Niveau", "Level", "Nível"),
    "UI/Characters": ("Characters", "캐릭터", "キャラクター", "角色", "Personajes", "Personnages", "Figuren", "Personagens"),
    "UI/Daily Challenge": ("Daily Challenge", "일일 도전", "デイリーチャレンジ", "每日挑战", "Reto diario", "Défi du jour", "Tagesaufgabe", "Desafio diário"),
    "UI/Daily Reward": ("Daily Reward", "일일 보상", "デイリー報酬", "每日奖励", "Premio diario", "Récompense du jour", "Tagesbelohnung", "Prêmio diário"),
    "UI/Leaderboard": ("Leaderboard", "순위표", "ランキング", "排行榜", "Clasificación", "Classement", "Bestenliste", "Classificação"),
    "UI/Achievements": ("Achievements", "업적", "実績", "成就", "Logros", "Succès", "Erfolge", "Conquistas"),
    "UI/Remove Ads": ("Remove Ads", "광고 제거", "広告を削除", "移除广告", "Quitar anuncios", "Supprimer les pubs", "Werbung entfernen", "Remover anúncios"),
    # navigation bar and result
    "UI/Best": ("Best", "최고", "ベスト", "最佳", "Mejor", "Record", "Bestwert", "Recorde"),
    "UI/Score": ("Score", "점수", "スコア", "得分", "Puntos", "Score", "Punkte", "Pontos"),
    "UI/New Best": ("New best!", "최고 기록!", "ベスト更新！", "新纪录！", "¡Nuevo récord!", "Nouveau record !", "Neuer Rekord!", "Novo recorde!"),
    "UI/Rank": ("Rank", "순위", "順位", "排名", "Puesto", "Rang", "Rang", "Posição"),
    "UI/Shop": ("Shop", "상점", "ショップ", "商店", "Tienda", "Boutique", "Shop", "Loja"),
    "UI/Back": ("Back", "뒤로", "戻る", "返回", "Atrás", "Retour", "Zurück", "Voltar"),
    "UI/Home": ("Home", "홈", "ホーム", "主页", "Inicio", "Accueil", "Start", "Início"),
    "UI/Continue": ("Continue?", "이어하기?", "コンティニュー？", "继续？", "¿Continuar?", "Continuer ?", "Weiterspielen?", "Continuar?"),
    "UI/Continue Coins": ("Continue for coins", "코인으로 이어하기", "コインでコンティニュー", "用金币继续", "Continuar con monedas", "Continuer avec des pièces", "Mit Münzen weiter", "Continuar com moedas"),
    "UI/Continue Video": ("Continue with a video", "영상 보고 이어하기", "動画を見てコンティニュー", "看视频继续", "Continuar con un vídeo", "Continuer avec une vidéo", "Mit Video weiter", "Continuar com um vídeo"),
    "UI/No Thanks": ("No thanks", "괜찮아요", "結構です", "不用了", "No, gracias", "Non merci", "Nein danke", "Não, obrigado"),
    "UI/Weekly Top": ("This week's top players", "이번 주 상위 플레이어", "今週のトッププレイヤー", "本周排行", "Mejores de la semana", "Meilleurs de la semaine", "Top-Spieler der Woche", "Melhores da semana"),
    "UI/Points": ("points", "점", "点", "分", "puntos", "points", "Punkte", "pontos"),
    "UI/Share": ("Share", "공유", "シェア", "分享", "Compartir", "Partager", "Teilen", "Compartilhar"),
    # result lures
    "UI/Share Desc": ("Show your friends how high you hopped!", "얼마나 높이 올랐는지 친구에게 자랑하세요!", "どこまで跳んだか友だちに見せよう！", "让朋友看看你跳了多高！", "¡Enseña a tus amigos lo alto que llegaste!", "Montre à tes amis jusqu'où tu as sauté !", "Zeig deinen Freunden, wie hoch du gehüpft bist!", "Mostre aos amigos até onde você pulou!"),
    "UI/Free Coins": ("Free coins", "무료 코인", "無料コイン", "免费金币", "Monedas gratis", "Pièces gratuites", "Gratismünzen", "Moedas grátis"),
    "UI/Free Coins Desc": ("Watch a short video for free coins.", "짧은 영상을 보고 무료 코인을 받으세요.", "短い動画を見て無料コインをゲット。", "观看短视频获得免费金币。", "Mira un vídeo corto y gana monedas.", "Regarde une courte vidéo pour des pièces.", "Sieh ein kurzes Video für Gratismünzen.", "Assista a um vídeo curto e ganhe moedas."),
    "UI/Rate Title": ("Enjoying Hop Lark?", "Hop Lark 재밌나요?", "Hop Larkを楽しんでる？", "喜欢 Hop Lark 吗？", "¿Te gusta Hop Lark?", "Tu aimes Hop Lark ?", "Gefällt dir Hop Lark?", "Curtindo o Hop Lark?"),
    "UI/Rate Desc": ("Give us five stars!", "별 다섯 개를 주세요!", "星5つで応援してね！", "给我们五星好评吧！", "¡Danos cinco estrellas!", "Donne-nous cinq étoiles !", "Gib uns fünf Sterne!", "Dê cinco estrelas para nós!"),
    "UI/Rate Us": ("Rate us", "평가하기", "評価する", "评分", "Valóranos", "Nous noter", "Bewerten", "Avalie-nos"),
    "UI/Remove Ads Desc": ("Play without ads, forever.", "광고 없이 영원히 플레이하세요.", "広告なしでずっと遊べます。", "永久无广告畅玩。", "Juega sin anuncios para siempre.", "Joue sans pubs, pour toujours.", "Für immer ohne Werbung spielen.", "Jogue sem anúncios para sempre."),
    "UI/Coin Pack Desc": ("A big bag of coins!", "코인 한 보따리!", "コインがたっぷり！", "一大袋金币！", "¡Una gran bolsa de monedas!", "Un gros sac de pièces !", "Ein großer Beutel Münzen!", "Um saco cheio de moedas!"),
    "UI/Download": ("Download", "다운로드", "ダウンロード", "下载", "Descargar", "Télécharger", "Laden", "Baixar"),
    "UI/Buy": ("Buy", "구매", "購入", "购买", "Comprar", "Acheter", "Kaufen", "Comprar"),
    # character screen
    "UI/Tab Pattern": ("Patterns", "패턴", "パターン", "图案", "Patrones", "Motifs", "Muster", "Padrões"),
    "UI/Tab Monster": ("Monsters", "몬스터", "モンスター", "怪物", "Monstruos", "Monstres", "Monster", "Monstros"),
    "UI/Tab Flag": ("Flags", "국기", "国旗", "国旗", "Banderas", "Drapeaux", "Flaggen", "Bandeiras"),
    "UI/Tab Tail": ("Tails", "꼬리", "しっぽ", "尾迹", "Estelas", "Traînées", "Schweife", "Rastros"),
    "UI/Buy Character": ("Buy this character?", "이 캐릭터를 구매할까요?", "このキャラクターを購入しますか？", "购买这个角色？", "¿Comprar este personaje?", "Acheter ce personnage ?", "Diese Figur kaufen?", "Comprar este personagem?"),
    "UI/New Character": ("New character!", "새 캐릭터!", "新しいキャラクター！", "新角色！", "¡Nuevo personaje!", "Nouveau personnage !", "Neue Figur!", "Novo personagem!"),
    "UI/Already Owned": ("You already own this one!", "이미 가지고 있어요!", "すでに持っています！", "你已经拥有了！", "¡Ya lo tienes!", "Tu l'as déjà !", "Die hast du schon!", "Você já tem este!"),
    "UI/Not Enough Coins": ("Not enough coins", "코인이 부족해요", "コインが足りません", "金币不足", "No tienes suficientes monedas", "Pas assez de pièces", "Nicht genug Münzen", "Moedas insuficientes"),
    "UI/Restore Characters": ("Restore characters", "캐릭터 복원", "キャラクターを復元", "恢复角色", "Restaurar personajes", "Restaurer les personnages", "Figuren wiederherstellen", "Restaurar personagens"),
    "UI/Share Post": ("Post", "게시", "投稿", "发布", "Publicar", "Publier", "Posten", "Postar"),
    "UI/Share Friends": ("Friends", "친구", "友だち", "好友", "Amigos", "Amis", "Freunde", "Amigos"),
    "UI/Share Saved": ("Saved to Pictures/Hop Lark. The text is on the clipboard.", "사진/Hop Lark에 저장했어요. 문구는 클립보드에 있어요.", "ピクチャ/Hop Lark に保存しました。文はクリップボードにあります。", "已保存到 图片/Hop Lark，文字已复制到剪贴板。", "Guardado en Imágenes/Hop Lark. El texto está en el portapapeles.", "Enregistré dans Images/Hop Lark. Le texte est dans le presse-papiers.", "In Bilder/Hop Lark gespeichert. Der Text liegt in der Zwischenablage.", "Salvo em Imagens/Hop Lark. O texto está na área de transferência."),
    "UI/Share Failed": ("Could not share", "공유하지 못했어요", "シェアできませんでした", "无法分享", "No se pudo compartir", "Partage impossible", "Teilen nicht möglich", "Não foi possível compartilhar"),
    "UI/Yes": ("Yes", "예", "はい", "是", "Sí", "Oui", "Ja", "Sim"),
    "UI/No": ("No", "아니요", "いいえ", "否", "No", "Non", "Nein", "Não"),
    "UI/OK": ("OK", "확인", "OK", "确定", "Aceptar", "OK", "OK", "OK"),
    "UI/Close": ("Close", "닫기", "閉じる", "关闭", "Cerrar", "Fermer", "Schließen", "Fechar"),
    # daily screens
    "UI/Claim": ("Claim", "받기", "受け取る", "领取", "Reclamar", "Récupérer", "Abholen", "Resgatar"),
    "UI/Claimed": ("Claimed", "받음", "受け取り済み", "已领取", "Reclamado", "Récupéré", "Abgeholt", "Resgatado"),
    "UI/Ongoing": ("In progress", "진행 중", "進行中", "进行中", "En curso", "En cours", "Läuft", "Em andamento"),
    "UI/Next Challenge": ("Next challenges in", "다음 도전까지", "次のチャレンジまで", "距下次挑战", "Próximos retos en", "Prochains défis dans", "Neue Aufgaben in", "Próximos desafios em"),
    "UI/Ready": ("Ready!", "준비 완료!", "準備完了！", "已就绪！", "¡Listo!", "Prêt !", "Bereit!", "Pronto!"),
    "UI/Remind Me": ("Remind me", "알림 받기", "通知する", "提醒我", "Avísame", "Me rappeler", "Erinnern", "Lembrar-me"),
    "UI/Noti Permission Title": ("Get reminders?", "알림을 받을까요?", "お知らせを受け取りますか？", "接收提醒？", "¿Recibir avisos?", "Recevoir des rappels ?", "Erinnerungen erhalten?", "Receber lembretes?"),
    "UI/Noti Permission Body": ("We will tell you when a free reward is ready.", "무료 보상이 준비되면 알려 드릴게요.", "無料報酬の準備ができたらお知らせします。", "免费奖励准备好时我们会通知你。", "Te avisaremos cuando haya un premio gratis listo.", "On te prévient quand une récompense gratuite est prête.", "Wir sagen dir Bescheid, wenn eine Gratisbelohnung bereit ist.", "Avisaremos quando um prêmio grátis estiver pronto."),
    # shop and offers
    "UI/Coins": ("Coins", "코인", "コイン", "金币", "Monedas", "Pièces", "Münzen", "Moedas"),
    "UI/Watch Video": ("Watch a video", "영상 보기", "動画を見る", "观看视频", "Ver un vídeo", "Regarder une vidéo", "Video ansehen", "Assistir a um vídeo"),
    "UI/Sudden Reward Title": ("Surprise gift!", "깜짝 선물!", "サプライズギフト！", "惊喜礼物！", "¡Regalo sorpresa!", "Cadeau surprise !", "Überraschung!", "Presente surpresa!"),
    "UI/Sudden Reward Desc": ("Watch one video and get lots of coins.", "영상 하나 보고 코인을 듬뿍 받으세요.", "動画を1本見てコインをたくさんゲット。", "看一个视频，获得大量金币。", "Mira un vídeo y gana muchas monedas.", "Regarde une vidéo et gagne plein de pièces.", "Sieh ein Video und bekomm viele Münzen.", "Assista a um vídeo e ganhe muitas moedas."),
    "UI/Restore Purchases": ("Restore purchases", "구매 복원", "購入を復元", "恢复购买", "Restaurar compras", "Restaurer les achats", "Käufe wiederherstellen", "Restaurar compras"),
    # settings, language, data protection
    "UI/Settings": ("Settings", "설정", "設定", "设置", "Ajustes", "Réglages", "Einstellungen", "Configurações"),
    "UI/Music": ("Music", "음악", "音楽", "音乐", "Música", "Musique", "Musik", "Música"),
    "UI/Sound": ("Sound", "효과음", "効果音", "音效", "Sonido", "Son", "Ton", "Som"),
    "UI/Ghost": ("Ghost", "고스트", "ゴースト", "幽灵", "Fantasma", "Fantôme", "Geist", "Fantasma"),
    "UI/Language": ("Language", "언어", "言語", "语言", "Idioma", "Langue", "Sprache", "Idioma"),
    "UI/Data Protection": ("Privacy", "개인정보 보호", "プライバシー", "隐私", "Privacidad", "Confidentialité", "Datenschutz", "Privacidade"),
    "UI/Website": ("Website", "웹사이트", "ウェブサイト", "官网", "Sitio web", "Site web", "Webseite", "Site"),
    "UI/More Games": ("More games", "더 많은 게임", "他のゲーム", "更多游戏", "Más juegos", "Plus de jeux", "Mehr Spiele", "Mais jogos"),
    "UI/Like Us": ("Like us", "좋아요", "いいね！", "关注我们", "Síguenos", "Suis-nous", "Folge uns", "Curta-nos"),
    "UI/Sign Out": ("Sign out", "로그아웃", "サインアウト", "退出登录", "Cerrar sesión", "Se déconnecter", "Abmelden", "Sair"),
    "UI/GDPR Title": ("Your data", "개인정보 사용", "データの利用", "您的数据", "Tus datos", "Tes données", "Deine Daten", "Seus dados"),
    "UI/GDPR Body": ("May we use data about how you play to improve the game and show ads that suit you? You can change this in Settings at any time.", "게임 개선과 맞춤 광고를 위해 플레이 정보를 사용해도 될까요? 설정에서 언제든지 바꿀 수 있어요.", "ゲームの改善とあなたに合った広告のために、プレイ情報を使ってもよいですか？設定からいつでも変更できます。", "我们可以使用您的游戏数据来改进游戏并展示适合您的广告吗？您可以随时在设置中更改。", "¿Podemos usar datos sobre cómo juegas para mejorar el juego y mostrarte anuncios adecuados? Puedes cambiarlo en Ajustes cuando quieras.", "Pouvons-nous utiliser des données sur ta façon de jouer pour améliorer le jeu et afficher des pubs adaptées ? Tu peux changer cela à tout moment dans les réglages.", "Dürfen wir Daten zu deinem Spiel nutzen, um das Spiel zu verbessern und passende Werbung zu zeigen? Du kannst das jederzeit in den Einstellungen ändern.", "Podemos usar dados sobre como você joga para melhorar o jogo e mostrar anúncios adequados? Você pode mudar isso a qualquer momento nas configurações."),
    "UI/Accept": ("Accept", "동의", "同意する", "同意", "Aceptar", "Accepter", "Zustimmen", "Aceitar"),
    "UI/Deny": ("No, thanks", "거부", "同意しない", "拒绝", "Rechazar", "Refuser", "Ablehnen", "Recusar"),
    # controls (the settings panel's key bindings)
    "UI/Controls": ("Controls", "조작", "操作", "操作", "Controles", "Commandes", "Steuerung", "Controles"),
    "UI/Jump": ("Jump", "점프", "ジャンプ", "跳跃", "Saltar", "Sauter", "Springen", "Pular"),
    "UI/Left": ("Left", "왼쪽", "左", "左", "Izquierda", "Gauche", "Links", "Esquerda"),
    "UI/Right": ("Right", "오른쪽", "右", "右", "Derecha", "Droite", "Rechts", "Direita"),
    "UI/Pause": ("Pause", "일시 정지", "一時停止", "暂停", "Pausa", "Pause", "Pause", "Pausar"),
    "UI/Press A Key": ("Press a key (Esc to cancel)", "키를 누르세요 (Esc: 취소)", "キーを押してください（Escで取消）", "请按一个键（Esc 取消）", "Pulsa una tecla (Esc para cancelar)", "Appuie sur une touche (Échap pour annuler)", "Drück eine Taste (Esc bricht ab)", "Pressione uma tecla (Esc cancela)"),
    "UI/Key In Use": ("That key is already used for {0}", "그 키는 이미 {0}에 쓰이고 있어요", "そのキーはすでに{0}に使われています", "该键已用于{0}", "Esa tecla ya se usa para {0}", "Cette touche sert déjà à {0}", "Diese Taste ist schon für {0} belegt", "Essa tecla já é usada para {0}"),
    "UI/Key Reserved": ("That key is kept for menus and fullscreen", "그 키는 메뉴와 전체 화면용이에요", "そのキーはメニューと全画面用です", "该键保留用于菜单和全屏", "Esa tecla es para los menús y la pantalla completa", "Cette touche est réservée aux menus et au plein écran", "Diese Taste gehört Menüs und Vollbild", "Essa tecla é reservada para menus e tela cheia"),
    # play
    "UI/Paused": ("Paused", "일시 정지", "一時停止", "已暂停", "En pausa", "Pause", "Pause", "Pausado"),
    "UI/Tap To Resume": ("Tap to resume", "탭하여 계속", "タップで再開", "点击继续", "Toca para seguir", "Touche pour reprendre", "Tippen zum Fortsetzen", "Toque para continuar"),
    "UI/Hint Left": ("Tap left", "왼쪽 탭", "左をタップ", "点击左侧", "Toca a la izquierda", "Touche à gauche", "Links tippen", "Toque à esquerda"),
    "UI/Hint Right": ("Tap right", "오른쪽 탭", "右をタップ", "点击右侧", "Toca a la derecha", "Touche à droite", "Rechts tippen", "Toque à direita"),
    "UI/Hint One Tap": ("Tap anywhere to jump", "아무 곳이나 탭해서 점프", "どこでもタップでジャンプ", "点击任意位置跳跃", "Toca donde sea para saltar", "Touche n'importe où pour sauter", "Tippe irgendwo zum Springen", "Toque em qualquer lugar para pular"),
    "UI/Loading": ("Loading...", "불러오는 중...", "読み込み中...", "加载中...", "Cargando...", "Chargement...", "Lädt...", "Carregando..."),
}


def all_languages():
    return LANGUAGES + MORE_LANGUAGES


def table():
    langs = all_languages()
    names = [l[0] for l in langs]
    terms = {}
    if set(MORE) != set(TERMS):
        raise ValueError(f"terms without every language: {sorted(set(MORE) ^ set(TERMS))}")
    for key in TERMS:
        row = TERMS[key] + MORE[key]
        if len(row) != len(names):
            raise ValueError(f"term {key!r} has {len(row)} texts for {len(names)} languages")
        terms[key] = {n: t for n, t in zip(names, row)}
    return {"languages": [{"name": n, "code": c, "font": f, "nativeName": nat} for (n, c, f, nat) in langs],
            "terms": terms}


def texts_by_language():
    """Every string each language's font must draw (its terms and its own native name)."""
    t = table()
    out = {l["name"]: [l["nativeName"]] for l in t["languages"]}
    for key, row in t["terms"].items():
        for lang, text in row.items():
            out[lang].append(text)
    return out


def build(root):
    write_json(root, "Localization/Terms.json", table())
