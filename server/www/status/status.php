news,1,news/news_001.png,news
data,1,phrases,levels,pictures
